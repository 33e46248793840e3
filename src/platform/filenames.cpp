#include "platform/filenames.h"

#include <QTextCodec>

#include <langinfo.h>

namespace {

constexpr ushort escapeBase = 0xDC00;  // + byte 0x80...0xFF

// Length of the valid UTF-8 sequence at s[0..n), 0 when invalid, -1 when it
// may be valid but is cut off by the end of the input. Overlong forms, encoded
// surrogates and values above U+10FFFF are invalid: decoded, they would not
// encode back to the same bytes.
int sequenceLength(const uchar *s, int n, uint *codePoint)
{
    const uchar c = s[0];
    int len;
    uint cp, min;
    if (c < 0x80) {
        *codePoint = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if (i >= n)
            return -1;
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
        // Reject as early as the prefix allows, so a cut-off tail is judged alike.
        if (i == 1
            && ((len == 3 && c == 0xE0 && s[1] < 0xA0) || (len == 3 && c == 0xED && s[1] >= 0xA0)
                || (len == 4 && c == 0xF0 && s[1] < 0x90) || (len == 4 && c == 0xF4 && s[1] >= 0x90)))
            return 0;
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *codePoint = cp;
    return len;
}

class ByteExactUtf8Codec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 (byte-exact file names)"); }
    // A private MIB number: this codec must not replace the real UTF-8 one
    // when code asks for that by name or number.
    int mibEnum() const override { return 2147480001; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        // A sequence cut off at the end of the previous chunk waits in the
        // state (at most three bytes).
        QByteArray bytes;
        if (state && state->remainingChars > 0) {
            for (int i = 0; i < state->remainingChars; ++i)
                bytes.append(char(state->state_data[i]));
            state->remainingChars = 0;
        }
        bytes.append(in, length);
        const uchar *s = reinterpret_cast<const uchar *>(bytes.constData());
        const int n = bytes.size();
        QString out;
        out.reserve(n);
        for (int i = 0; i < n;) {
            uint cp = 0;
            const int len = sequenceLength(s + i, n - i, &cp);
            if (len < 0 && state) {
                state->remainingChars = n - i;
                for (int k = 0; k < n - i; ++k)
                    state->state_data[k] = s[i + k];
                break;
            }
            if (len <= 0) {
                out.append(QChar(ushort(escapeBase + s[i])));
                ++i;
                continue;
            }
            if (cp >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(ushort(cp)));
            }
            i += len;
        }
        return out;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        QByteArray out;
        out.reserve(length * 3);
        int i = 0;
        // A high surrogate at the end of the previous chunk.
        ushort pending = 0;
        if (state && state->remainingChars > 0) {
            pending = ushort(state->state_data[0]);
            state->remainingChars = 0;
        }
        auto put = [&out](uint cp) {
            if (cp < 0x80) {
                out.append(char(cp));
            } else if (cp < 0x800) {
                out.append(char(0xC0 | (cp >> 6)));
                out.append(char(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                out.append(char(0xE0 | (cp >> 12)));
                out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                out.append(char(0x80 | (cp & 0x3F)));
            } else {
                out.append(char(0xF0 | (cp >> 18)));
                out.append(char(0x80 | ((cp >> 12) & 0x3F)));
                out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                out.append(char(0x80 | (cp & 0x3F)));
            }
        };
        for (; i < length || pending; ++i) {
            const ushort u = i < length ? in[i].unicode() : 0;
            if (pending) {
                if (i < length && QChar::isLowSurrogate(u)) {
                    put(QChar::surrogateToUcs4(pending, u));
                    pending = 0;
                    continue;
                }
                if (i >= length && state) {
                    // The low half may come with the next chunk.
                    state->remainingChars = 1;
                    state->state_data[0] = pending;
                    break;
                }
                out.append('?');
                pending = 0;
                if (i >= length)
                    break;
            }
            if (u >= escapeBase + 0x80 && u <= escapeBase + 0xFF) {
                out.append(char(u - escapeBase));
            } else if (QChar::isHighSurrogate(u)) {
                pending = u;
            } else if (QChar::isLowSurrogate(u)) {
                out.append('?');
            } else {
                put(u);
            }
        }
        return out;
    }
};

}  // namespace

bool useByteExactFileNames()
{
    static QTextCodec *installed = nullptr;
    if (installed)
        return true;
    // The C locale's character set is ASCII; names there are taken as UTF-8.
    const QByteArray set = QByteArray(nl_langinfo(CODESET)).toUpper().replace('-', "");
    if (set != "UTF8" && set != "ANSI_X3.41968" && set != "ASCII" && set != "USASCII")
        return false;
    // Qt owns and deletes the codecs made in the process.
    installed = new ByteExactUtf8Codec;
    QTextCodec::setCodecForLocale(installed);
    return true;
}
