/*
 * Reads, checks and writes picture files that may carry a measurement document behind the picture,
 * and writes measurement tables as CSV. For reading, the file is loaded into memory, its signature
 * and header size are checked, and only then are the pixels decoded and the trailer taken from the
 * same bytes. For writing, the picture is encoded in memory first, then stored with its trailer
 * through writeWhole, which the CSV text also uses. Failures return false or an empty value, with
 * the reason passed through setError where the function has an `error` argument, which may be
 * null.
 */
#include "imaging/pictureio.h"

#include "platform/safefile.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// `fill` writes the content into the file it is handed; to report a failure it returns false with
// the reason in its second argument.
bool writeWhole(const QString &path, QString *error, const std::function<bool(QSaveFile &, QString &)> &fill)
{
    return writeFileWhole(path, fill, error);
}
}  // namespace

QByteArray measurementTrailer(const QByteArray &document)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // QDataStream puts a 4-byte length before the array's bytes, so the length is stored on both
    // sides of the document. A 10-byte document makes 4 + 10 + 4 + 4 = 22 bytes.
    out << document << qint32(document.size()) << qint32(measurementTrailerMagic);
    return bytes;
}

QByteArray readMeasurementTrailer(QIODevice *device)
{
    // The trailer is found from the end of the data, which needs a known size and seeking; a
    // sequential device has neither.
    if (!device || !device->isReadable() || device->isSequential())
        return QByteArray();
    const qint64 size = device->size();
    if (size < 8)
        return QByteArray();
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    qint32 length = 0;
    quint32 magic = 0;
    if (!device->seek(size - 8))
        return QByteArray();
    in >> length >> magic;
    // The length test also drops negative values, so the trailer size computed next is at least
    // 15.
    if (in.status() != QDataStream::Ok || magic != measurementTrailerMagic || length <= 2)
        return QByteArray();
    // Widened to 64 bits so that a length near the 32-bit limit cannot overflow. For a 10-byte
    // document this seeks to 22 bytes before the end, where the array's own length prefix starts.
    const qint64 trailerSize = 12 + qint64(length);
    if (trailerSize > size || !device->seek(size - trailerSize))
        return QByteArray();
    QByteArray document;
    in >> document;
    // The array's own length prefix must agree with the stored length, or the
    // bytes are not a trailer written by us.
    if (in.status() != QDataStream::Ok || document.size() != length)
        return QByteArray();
    return document;
}

QByteArray readMeasurementTrailer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return readMeasurementTrailer(&file);
}

QByteArray pictureFormatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    return QByteArray();
}

bool pictureIsComplete(const QByteArray &bytes)
{
    const QByteArray format = pictureFormatOf(bytes);
    const qint64 n = bytes.size();
    // Bytes are compared as unsigned, since a signed char would never equal 0xFF. The index is not
    // checked here, so each use has to test it against `n` first.
    const auto byte = [&](qint64 i) { return uchar(bytes.at(int(i))); };
    // Searched for anywhere, not just at the end, because a measurement trailer may follow the
    // picture.
    if (format == "png")
        return bytes.indexOf(QByteArrayLiteral("IEND\xAE\x42\x60\x82")) >= 0;
    if (format == "bmp") {
        if (n < 6)
            return false;
        // The file size is stored low byte first: 36 10 00 00 (hex) reads as 0x1036 = 4150 bytes.
        // A declared 0 is accepted as no statement, and extra bytes after the declared size are
        // allowed, as a trailer adds some.
        const qint64 declared = qint64(byte(2)) | qint64(byte(3)) << 8 | qint64(byte(4)) << 16 | qint64(byte(5)) << 24;
        return declared == 0 || declared <= n;
    }
    if (format != "jpeg")
        return false;
    // Segments up to the first scan; its entropy-coded data never holds 0xFF
    // 0xD9 (an 0xFF there is followed by 0x00 or a restart marker).
    qint64 i = 2;
    // `i` stands on the 0xFF of a marker at the top of each round; anything else there means the
    // segment chain is broken.
    while (i + 1 < n) {
        if (byte(i) != 0xFF)
            return false;
        const uchar marker = byte(i + 1);
        // Repeated 0xFF bytes are padding before a marker, so step by one and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9)
            return true;
        // These markers stand alone, without a length field, so only their two bytes are skipped.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (i + 3 >= n)
            return false;
        // The length counts its own two bytes but not the marker, so less than 2 is invalid and
        // the next marker is 2 + length further on: 0x0010 moves 18 bytes.
        const qint64 length = qint64(byte(i + 2)) << 8 | byte(i + 3);
        if (length < 2)
            return false;
        // The scan header may claim to reach past the data; the clamp to `n` then makes the search
        // start at the end and find nothing.
        if (marker == 0xDA)
            return bytes.indexOf(QByteArrayLiteral("\xFF\xD9"), int(std::min(n, i + 2 + length))) >= 0;
        i += 2 + length;
    }
    return false;
}

namespace {
// The content type and the header's size of `bytes`, within the pixel limits;
// `reader` is left ready to decode.
bool checkPictureHeader(const QByteArray &bytes, QBuffer &buffer, QImageReader &reader, QSize *sizeOut, QString *error)
{
    const QByteArray format = pictureFormatOf(bytes);
    if (format.isEmpty()) {
        setError(error, QCoreApplication::translate("PictureIo", "不是 BMP、JPEG 或 PNG 图片"));
        return false;
    }
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        setError(error, QCoreApplication::translate("PictureIo", "无法读取图片尺寸"));
        return false;
    }
    // Both limits apply: 8000x5000 is exactly 40000000 pixels and passes, 8000x6000 is refused by
    // its area, and 20001x10 by its side.
    if (size.width() > maxPictureSide || size.height() > maxPictureSide
        || qint64(size.width()) * size.height() > maxPicturePixels) {
        setError(error, QCoreApplication::translate("PictureIo", "图片过大（%1×%2 像素，上限 %3 像素）")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(maxPicturePixels));
        return false;
    }
    if (sizeOut)
        *sizeOut = size;
    return true;
}
}  // namespace

bool decodePictureFile(const QByteArray &bytes, PictureFile *file, QString *error)
{
    // Declared before the reader, so that it outlives the reader that points to it.
    QBuffer buffer;
    QImageReader reader;
    if (!checkPictureHeader(bytes, buffer, reader, nullptr, error))
        return false;
    QImage picture = reader.read();
    if (picture.isNull()) {
        setError(error, QCoreApplication::translate("PictureIo", "图片无法解码：%1").arg(reader.errorString()));
        return false;
    }
    // `file` may be null when only the check that the bytes decode is wanted.
    if (file) {
        file->picture = std::move(picture);
        // The decoder may leave the buffer at any position; the trailer reader seeks for itself.
        file->measurements = readMeasurementTrailer(&buffer);
        file->complete = pictureIsComplete(bytes);
        // 12 bytes of lengths and magic around the document.
        file->encoded =
            file->measurements.isEmpty() ? bytes : bytes.left(bytes.size() - 12 - file->measurements.size());
    }
    return true;
}

bool readPictureFile(const QString &path, PictureFile *file, QString *error)
{
    QByteArray bytes;
    if (!readRegularFile(path, maxPictureFileBytes, &bytes, error))
        return false;
    return decodePictureFile(bytes, file, error);
}

bool readPictureSize(const QString &path, QSize *size, QString *error, bool *complete)
{
    QByteArray bytes;
    if (!readRegularFile(path, maxPictureFileBytes, &bytes, error))
        return false;
    QBuffer buffer;
    QImageReader reader;
    // `size` is set only after all header checks have passed, so a failure leaves it unchanged.
    if (!checkPictureHeader(bytes, buffer, reader, size, error))
        return false;
    if (complete)
        *complete = pictureIsComplete(bytes);
    return true;
}

QString nextCaptureName(const QString &dir)
{
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    int next = 0;
    bool found = false;
    int largest = 0;
    for (const QString &name : names) {
        // "capture" + five digits + ".jpg" is 16 characters, with the number at positions 7 to 11:
        // "capture00041.jpg" gives 41.
        if (name.size() != 16)
            continue;
        bool ok = false;
        int number = name.mid(7, 5).toInt(&ok);
        // A signed field ("-0005") is no capture number; it must not give a name like
        // "capture-0004.jpg".
        if (!ok || number < 0)
            number = 0;
        largest = found ? qMax(largest, number) : number;
        found = true;
    }
    // Gaps are not filled: with 0 and 7 present the next number is 8. An unreadable field counted
    // as 0 also sets `found`, so the next number is then at least 1.
    if (found)
        next = largest + 1;
    if (next > 99999)
        return QString();
    return QStringLiteral("capture%1.jpg").arg(next, 5, 10, QLatin1Char('0'));
}

QString quickSaveFileName(const QString &quickSavePath, const QDateTime &when)
{
    return quickSavePath + QLatin1Char('/') + when.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"))
           + QStringLiteral(".jpg");
}

bool encodePicture(const QImage &picture, const QByteArray &format, int quality, QByteArray *bytes, QString *error)
{
    // The comparison is case-sensitive and Qt lists its formats in lower case, so `format` has to
    // be lower case too.
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        setError(error, QStringLiteral("Unsupported picture format \"%1\"").arg(QString::fromLatin1(format)));
        return false;
    }
    if (picture.isNull()) {
        setError(error, QStringLiteral("The picture is empty"));
        return false;
    }
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Qt turns PNG quality into compression: 100 would mean none at all.
    writer.setQuality(format == "png" ? -1 : quality);
    if (!writer.write(picture)) {
        setError(error, writer.errorString());
        return false;
    }
    return true;
}

// Expects bytes without an old trailer, as in PictureFile::encoded; otherwise the old one would
// stay in the file ahead of the new one.
bool writeEncodedPicture(const QString &path, const QByteArray &encoded, const QByteArray &measurementDocument,
                         QString *error)
{
    if (encoded.isEmpty()) {
        setError(error, QStringLiteral("The picture is empty"));
        return false;
    }
    return writeWhole(path, error, [&](QSaveFile &file, QString &reason) {
        QByteArray trailer;
        if (!measurementDocument.isEmpty())
            trailer = measurementTrailer(measurementDocument);
        // The trailer goes last because it is looked up from the end of the file. Without
        // measurements it is empty, and writing it returns 0, which equals its size.
        if (file.write(encoded) != encoded.size() || file.write(trailer) != trailer.size()) {
            reason = file.errorString();
            return false;
        }
        return true;
    });
}

bool writePicture(const QImage &picture, const QString &path, int quality, QString *error, const QByteArray &format,
                  const QByteArray &measurementDocument)
{
    const QByteArray fileFormat = format.isEmpty() ? QFileInfo(path).suffix().toLower().toLatin1() : format;
    QByteArray encoded;
    // Encoding finishes in memory before the path is touched, so a format or encoder error never
    // reaches the file.
    if (!encodePicture(picture, fileFormat, quality, &encoded, error))
        return false;
    return writeEncodedPicture(path, encoded, measurementDocument, error);
}

QString csvField(QString text)
{
    // The pair has to be replaced before the single characters, or "a\r\nb" would become "a; ; b"
    // instead of "a; b".
    text.replace(QLatin1String("\r\n"), QLatin1String("; "));
    text.replace(QLatin1Char('\n'), QLatin1String("; "));
    text.replace(QLatin1Char('\r'), QLatin1String("; "));
    // A final line break leaves no separator behind: "a\n" becomes "a; " and then "a". Only one is
    // removed.
    if (text.endsWith(QLatin1String("; ")))
        text.chop(2);
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString csvNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString csvText(const QList<CsvRow> &rows)
{
    int widest = 0;
    for (const CsvRow &row : rows)
        widest = qMax(widest, row.values.size());
    QString text = QStringLiteral("No.,Type,Label");
    // One group of three columns per value up to the widest row; rows with fewer values simply end
    // earlier. arg() fills all three places, so i = 2 gives ",Name 2,Value 2,Unit 2".
    for (int i = 1; i <= widest; ++i)
        text += QStringLiteral(",Name %1,Value %1,Unit %1").arg(i);
    text += QLatin1Char('\n');
    for (int i = 0; i < rows.size(); ++i) {
        const CsvRow &row = rows.at(i);
        // The type is written without quotes, so it must not contain commas, quotes or line
        // breaks.
        text += QString::number(i + 1) + QLatin1Char(',') + row.type + QLatin1Char(',') + csvField(row.label);
        for (const CsvValue &v : row.values) {
            text += QLatin1Char(',') + csvField(v.name) + QLatin1Char(',') + csvNumber(v.value) + QLatin1Char(',')
                    + csvField(v.unit);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString csvCalibrationLines(const QString &name, double umPerPixel)
{
    // Zero, negative, NaN and infinite scales all count as no calibration, and the name is then
    // dropped along with the number.
    const bool holds = umPerPixel > 0 && std::isfinite(umPerPixel);
    return QStringLiteral("Calibration,") + csvField(holds ? name : QString()) + QStringLiteral("\num per pixel,")
           + (holds ? QString::number(umPerPixel, 'g', QLocale::FloatingPointShortest) : QString())
           + QStringLiteral("\n\n");
}

bool writeCsv(const QString &path, const QList<CsvRow> &rows, QString *error, const QString &preamble)
{
    // `preamble` is put in front unchanged, so it has to end with its own line break, as
    // csvCalibrationLines does.
    return writeCsvText(path, preamble + csvText(rows), error);
}

bool writeCsvText(const QString &path, const QString &text, QString *error)
{
    return writeWhole(path, error, [&](QSaveFile &file, QString &reason) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out.setGenerateByteOrderMark(true);
        out << text;
        // The stream buffers its text; flushing first makes a failed write show in the status
        // tested next.
        out.flush();
        if (out.status() != QTextStream::Ok) {
            reason = file.errorString();
            return false;
        }
        return true;
    });
}
