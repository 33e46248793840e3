/*
 * Reads and writes INI text in the dialect of QSettings without using QSettings itself. Reading
 * goes from bytes to text, then line by line into groups of unescaped keys and values; writing
 * walks the same structure and escapes it to plain ASCII. Values stay strings in that structure,
 * and the iniFrom... and iniTo... functions convert them to and from typed values. The two
 * directions must stay mirror images: a change to an escape or to the colour layout on one side
 * needs its counterpart on the other. updateIniFile() ties them together as read, change, write.
 */
#include "settings/inifile.h"

#include "platform/safefile.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocale>
#include <climits>
#include <cmath>

namespace {
// Keys before the first heading belong to this group, and a heading with an empty name falls back
// to it.
const QLatin1String generalGroup("General");
const QLatin1String variantPrefix("@Variant(");

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Group and key names: "\" stands for "/", %XX and %UXXXX for other characters.
QString unescapedName(const QString &raw)
{
    QString name;
    const int n = raw.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\')) {
            name += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%')) {
            // Only a capital U marks the four-digit form. "%20" becomes a blank, "%U20AC" the euro
            // sign.
            const bool wide = i + 1 < n && raw.at(i + 1) == QLatin1Char('U');
            const int digits = wide ? 4 : 2;
            const int start = i + (wide ? 2 : 1);
            uint value = 0;
            // Too few characters left, or one that is no hex digit, clears ok; the "%" is then
            // kept as an ordinary character and the rest is read normally.
            bool ok = start + digits <= n;
            for (int d = 0; ok && d < digits; ++d) {
                const int h = hexValue(raw.at(start + d));
                ok = h >= 0;
                value = value * 16 + uint(qMax(h, 0));
            }
            if (ok) {
                name += QChar(ushort(value));
                // Stops on the last digit, because the loop's own ++i steps past it.
                i = start + digits - 1;
                continue;
            }
        }
        name += c;
    }
    return name;
}

QString escapedName(const QString &name)
{
    QString raw;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // "/" takes the backslash as its sign, so a real backslash in a name must go out as %5C;
        // it falls through to the hex branch below and reads back unchanged.
        if (u == '/')
            raw += QLatin1Char('\\');
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
                 || u == '.')
            raw += c;
        else if (u <= 0xFF)
            raw += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            raw += QStringLiteral("%U%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    }
    return raw;
}

// One value from `text` at `pos` up to the end of its line (continuations joined):
// quotes, C escapes, and ";" starting a comment outside quotes.
QString scanValue(const QString &text, int &pos)
{
    QString value;
    const int n = text.size();
    bool quoted = false;
    // Holds the length of value up to the last character worth keeping. For a b followed by blanks
    // and a ";" comment, value grows with the blanks but keepTo stays at 3, and the cut at the end
    // gives "a b".
    int keepTo = 0;  // trailing blanks outside quotes are dropped
    while (pos < n && (text.at(pos) == QLatin1Char(' ') || text.at(pos) == QLatin1Char('\t')))
        ++pos;
    while (pos < n) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        ++pos;
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Marks everything so far as kept, so blanks inside the quotes survive, as do blanks
            // between earlier text and an opening quote.
            keepTo = value.size();
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            while (pos < n && text.at(pos) != QLatin1Char('\n') && text.at(pos) != QLatin1Char('\r'))
                ++pos;
            break;
        }
        if (c != QLatin1Char('\\')) {
            value += c;
            if (quoted || !c.isSpace())
                keepTo = value.size();
            continue;
        }
        // A lone backslash at the end of the text is dropped.
        if (pos >= n)
            break;
        const QChar e = text.at(pos++);
        switch (e.unicode()) {
        case 'a': value += QLatin1Char('\a'); break;
        case 'b': value += QLatin1Char('\b'); break;
        case 'f': value += QLatin1Char('\f'); break;
        case 'n': value += QLatin1Char('\n'); break;
        case 'r': value += QLatin1Char('\r'); break;
        case 't': value += QLatin1Char('\t'); break;
        case 'v': value += QLatin1Char('\v'); break;
        case 'x': {
            uint v = 0;
            // Takes as many hex digits as follow and keeps the low 16 bits, so \x12345 gives
            // 0x2345. Because there is no fixed length, escapedValue() has to protect a digit that
            // comes after such an escape.
            while (pos < n && hexValue(text.at(pos)) >= 0)
                v = ((v << 4) | uint(hexValue(text.at(pos++)))) & 0xFFFFu;
            value += QChar(ushort(v));
            break;
        }
        case '\n':
        case '\r':
            // Line continuation: the value goes on after the line break.
            if (e == QLatin1Char('\r') && pos < n && text.at(pos) == QLatin1Char('\n'))
                ++pos;
            break;
        default:
            if (e.unicode() >= '0' && e.unicode() <= '7') {
                // Octal digits are taken greedily too: \101 gives 64 + 1 = 65, the letter A.
                uint v = uint(e.unicode() - '0');
                while (pos < n && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '7')
                    v = ((v << 3) | uint(text.at(pos++).unicode() - '0')) & 0xFFFFu;
                value += QChar(ushort(v));
            } else {
                value += e;  // \" \' \\ \? and anything unknown stand for themselves
            }
            break;
        }
        // An escaped character counts as wanted even if it is a blank, so a trailing \t is not
        // trimmed.
        keepTo = value.size();
    }
    value.truncate(keepTo);
    return value;
}

QString escapedValue(const QString &value)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    bool needsQuotes = false;
    // Set after \0 and \x escapes, whose readers take every digit that follows. U+0001 followed by
    // "a" is written \x1\x61; as \x1a it would read back as one character.
    bool escapeNextIfDigit = false;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u == ';' || u == ',' || u == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && hexValue(c) >= 0) {
            out += QStringLiteral("\\x") + QString::number(u, 16);
            // The flag stays set, because the escape just written is open-ended as well and the
            // next character needs the same check.
            continue;
        }
        escapeNextIfDigit = false;
        switch (u) {
        // Zero needs its own case: the digit loop below stops at 0 and would write \x with no
        // digits.
        case 0:
            out += QLatin1String("\\0");
            escapeNextIfDigit = true;
            break;
        case '\a': out += QLatin1String("\\a"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\v': out += QLatin1String("\\v"); break;
        case '"':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        default:
            // Escaping everything outside printable ASCII makes the text independent of the
            // encoding the file is read with.
            if (u <= 0x1F || u >= 0x7F) {
                out += QLatin1String("\\x");
                QString digits;
                for (ushort v = u; v; v >>= 4)
                    digits.prepend(QLatin1Char(hex[v & 0xF]));
                out += digits;
                escapeNextIfDigit = true;
            } else {
                out += c;
            }
        }
    }
    // Unquoted, a ";" would start a comment, outer blanks would be trimmed on reading, and
    // QSettings would split the value at a comma into a list.
    if (needsQuotes || out.startsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char(' ')))
        out = QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

QString decodedText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    // The UTF-8 byte order mark would otherwise become part of the first key or heading.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QString utf8 = QString::fromUtf8(body);
    // Not UTF-8 (replacement characters that the bytes did not spell): take bytes as Latin-1.
    if (utf8.contains(QChar::ReplacementCharacter) && !body.contains("\xEF\xBF\xBD"))
        return QString::fromLatin1(body);
    return utf8;
}

// QDataStream form of a QVariant holding a QColor, as QSettings writes it
// (stream version Qt 4.0: type id, then colour model, alpha and four more parts;
// for RGB red, green, blue and padding).
constexpr int colorVariantBytes = 15;
constexpr quint32 colorTypeId = 67;  // QMetaType::QColor
constexpr int rgbSpec = 1;           // QColor::Rgb
}  // namespace

IniFile parseIni(const QByteArray &bytes)
{
    IniFile file;
    const QString text = decodedText(bytes);
    const int n = text.size();
    QString group = generalGroup;
    int pos = 0;
    while (pos < n) {
        // Skip blank space and empty lines.
        while (pos < n && text.at(pos).isSpace())
            ++pos;
        if (pos >= n)
            break;
        const QChar first = text.at(pos);
        // Computed afresh for each line. It bounds headings and the search for "=", but not
        // values, which may continue on further lines.
        const int lineEnd = [&] {
            int e = pos;
            while (e < n && text.at(e) != QLatin1Char('\n') && text.at(e) != QLatin1Char('\r'))
                ++e;
            return e;
        }();
        if (first == QLatin1Char(';') || first == QLatin1Char('#')) {
            pos = lineEnd;
            continue;
        }
        if (first == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), pos);
            // A heading that is not closed on its own line is ignored, and the keys after it stay
            // in the group before.
            if (close > pos && close < lineEnd) {
                group = unescapedName(text.mid(pos + 1, close - pos - 1).trimmed());
                if (group.isEmpty())
                    group = generalGroup;
            }
            pos = lineEnd;
            continue;
        }
        const int equals = text.indexOf(QLatin1Char('='), pos);
        // indexOf() searches the whole text, so an "=" found on a later line means that this line
        // has none; the line is skipped.
        if (equals < 0 || equals > lineEnd) {
            pos = lineEnd;
            continue;
        }
        const QString key = unescapedName(text.mid(pos, equals - pos).trimmed());
        // From here scanValue() moves pos itself, past lineEnd if the value is continued.
        pos = equals + 1;
        const QString value = scanValue(text, pos);
        if (!key.isEmpty())
            file[group].insert(key, value);
        while (pos < n && text.at(pos) != QLatin1Char('\n') && text.at(pos) != QLatin1Char('\r'))
            ++pos;
    }
    return file;
}

QByteArray iniText(const IniFile &file)
{
    QString out;
    // Keys outside a group first, as QSettings does.
    QStringList groups = file.keys();
    if (groups.removeOne(generalGroup))
        groups.prepend(generalGroup);
    for (const QString &group : qAsConst(groups)) {
        const IniGroup keys = file.value(group);
        // A group without keys is not written, so it disappears when a file is read and saved
        // again.
        if (keys.isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + escapedName(group) + QLatin1String("]\n");
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            out += escapedName(it.key()) + QLatin1Char('=') + escapedValue(it.value()) + QLatin1Char('\n');
    }
    // Nothing is lost in Latin-1, since both escaping functions produce only ASCII.
    return out.toLatin1();
}

bool readIniFile(const QString &path, IniFile *file, QString *error)
{
    // Cleared first, so after a failed read the caller holds an empty structure and no stale
    // values.
    if (file)
        file->clear();
    // A missing file counts as empty settings and as success. exists() is also false for a link
    // whose target is gone; the symlink test sends that case on to the read instead of treating it
    // as a first start.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QByteArray bytes;
    if (!readRegularFile(path, maxIniFileBytes, &bytes, error))
        return false;
    if (file)
        *file = parseIni(bytes);
    return true;
}

bool writeIniFile(const QString &path, const IniFile &file, QString *error)
{
    return writeFileWhole(path, iniText(file), error);
}

bool updateIniFile(const QString &path, const std::function<void(IniFile &)> &change, QString *error)
{
    IniFile file;
    // Stopping here matters: going on with the empty structure would replace a file that merely
    // could not be read with one holding only the change.
    if (!readIniFile(path, &file, error))
        return false;
    // The change works on the parsed keys and values; comments in the file are not among them and
    // are gone after the write.
    change(file);
    return writeIniFile(path, file, error);
}

QString iniFromString(const QString &text)
{
    // A leading "@" marks encoded values, so text that starts with one gets a second: "@home" is
    // stored as "@@home", and iniToString() takes one off again.
    return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
}

QString iniFromColor(const QColor &color)
{
    // An empty string stands for no colour; iniToColor() turns it back into an invalid one.
    if (!color.isValid())
        return QString();
    const QRgba64 c = color.rgba64();
    // Alpha comes first, then the colour parts and the padding, each 16 bits wide; an 8-bit 255
    // becomes 0xFFFF.
    const quint16 parts[] = {c.alpha(), c.red(), c.green(), c.blue(), 0};
    QString bytes;
    // High byte first, as QDataStream writes it: type 67 gives 0, 0, 0, 67.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += QChar(ushort((colorTypeId >> shift) & 0xFF));
    bytes += QChar(ushort(rgbSpec));
    for (quint16 p : parts) {
        bytes += QChar(ushort(p >> 8));
        bytes += QChar(ushort(p & 0xFF));
    }
    // Each byte is one character here. The escapes for unprintable ones are added when the file
    // text is made, so they must not be added twice.
    return variantPrefix + bytes + QLatin1Char(')');
}

QString iniFromVariant(const QVariant &value)
{
    switch (int(value.type())) {
    case QVariant::Color: return iniFromColor(value.value<QColor>());
    case QVariant::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The shortest form that still reads back as the same double: 0.1 is stored as "0.1", not with
    // seventeen digits.
    case QVariant::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return iniFromString(value.toString());
    }
}

bool iniToString(const QString &stored, QString *text)
{
    QString result;
    // The doubled "@" must be tested first, or text such as "@@a)" would pass for an encoded
    // value.
    if (stored.startsWith(QLatin1String("@@")))
        result = stored.mid(1);
    else if (stored.startsWith(QLatin1Char('@')) && stored.endsWith(QLatin1Char(')')))
        return false;  // an encoded value (@Variant, @ByteArray, @Rect ...), not text
    else
        result = stored;
    if (text)
        *text = result;
    return true;
}

bool iniToInt(const QString &stored, int *value)
{
    bool ok = false;
    // Fractions and numbers beyond the range of int fail, and *value then keeps what the caller
    // put there, such as a default.
    const int v = stored.trimmed().toInt(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

bool iniToDouble(const QString &stored, double *value)
{
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    ok = ok && std::isfinite(v);
    if (ok && value)
        *value = v;
    return ok;
}

bool iniToBool(const QString &stored, bool *value)
{
    QString text;
    if (!iniToString(stored, &text))
        return false;
    // Case and outer blanks do not matter. Other words, "yes" for example, are refused and leave
    // *value alone.
    const QString t = text.trimmed().toLower();
    bool v;
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        v = true;
    else if (t == QLatin1String("false") || t == QLatin1String("0"))
        v = false;
    else
        return false;
    if (value)
        *value = v;
    return true;
}

QColor iniToColor(const QString &stored)
{
    if (stored.startsWith(variantPrefix) && stored.endsWith(QLatin1Char(')'))) {
        const QString body = stored.mid(variantPrefix.size(), stored.size() - variantPrefix.size() - 1);
        // Four bytes of type id, one of colour model and five parts of two bytes make 15; another
        // length cannot be a colour in this layout.
        if (body.size() != colorVariantBytes)
            return QColor();
        uchar b[colorVariantBytes];
        for (int i = 0; i < colorVariantBytes; ++i) {
            // Characters stand for bytes here, so one above 0xFF would lose its upper half in the
            // cast below.
            if (body.at(i).unicode() > 0xFF)
                return QColor();
            b[i] = uchar(body.at(i).unicode());
        }
        const quint32 type = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
        if (type != colorTypeId)
            return QColor();
        // Part 0, the alpha, sits in b[5] and b[6], part 1 in b[7] and b[8], and part 4 ends at
        // b[14], the last byte.
        auto part = [&b](int i) { return quint16(b[5 + 2 * i] << 8 | b[6 + 2 * i]); };
        // Other programs store colours in any of QColor's models; each is read
        // and given back as RGB. Parts a model cannot hold make no colour.
        switch (b[4]) {
        case QColor::Rgb:
        case QColor::Cmyk: break;
        case QColor::Hsv:
        case QColor::Hsl:
            // 35999 is the highest hue; USHRT_MAX is how QColor marks a colour without hue, such
            // as a grey.
            if (part(1) != USHRT_MAX && part(1) >= 36000)  // hue in 1/100 degrees, or none
                return QColor();
            break;
        case QColor::ExtendedRgb:
            for (int i = 0; i < 4; ++i) {
                // These are the five exponent bits of a half float, all set only for infinity and
                // NaN. 1.0 is 0x3C00 and passes.
                if ((part(i) & 0x7C00) == 0x7C00)  // half-precision infinity or NaN
                    return QColor();
            }
            break;
        default: return QColor();
        }
        // The stream starts at the colour model byte, because QColor's operator reads no type id;
        // that was checked above.
        QByteArray stream(reinterpret_cast<const char *>(b + 4), colorVariantBytes - 4);
        QDataStream in(stream);
        // The layout depends on the stream version, so it is pinned to the one the bytes were
        // written in.
        in.setVersion(QDataStream::Qt_4_0);
        QColor color;
        in >> color;
        if (in.status() != QDataStream::Ok || !color.isValid())
            return QColor();
        return color.toRgb();
    }
    QString text;
    if (!iniToString(stored, &text))
        return QColor();
    text = text.trimmed();
    // Plain text may be a colour name or a "#" form. It is checked before QColor is built from it,
    // and an unknown or overlong text gives an invalid colour.
    if (text.isEmpty() || text.size() > 64 || !QColor::isValidColor(text))
        return QColor();
    return QColor(text);
}
