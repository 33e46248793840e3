#pragma once
// Pictures in and out of pages: the measurement trailer at the end of a picture
// file, file names for captures and quick saves, picture and CSV writing. Writes
// go through QSaveFile, so a failed write never destroys the previous file.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QSize>
#include <QString>

class QDateTime;
class QIODevice;

// Last four bytes of a picture that carries measurements.
constexpr quint32 measurementTrailerMagic = 0x001FF8D8;

// The bytes to append after a picture: `document` as a QDataStream byte array,
// then its length and the magic number (big-endian 32-bit integers).
QByteArray measurementTrailer(const QByteArray &document);

// The measurement document at the end of `device` (open for reading), or an empty
// array when there is none: no magic, a length of 2 or less, a length that does not
// fit in the file, or an inconsistent byte array. Any bytes are safe to pass.
QByteArray readMeasurementTrailer(QIODevice *device);
QByteArray readMeasurementTrailer(const QString &path);

// Pictures are opened only within these bounds, checked on the header before any
// decoding: the camera's largest frame is 4000x3000 (12 million pixels).
constexpr qint64 maxPicturePixels = 40000000;
constexpr int maxPictureSide = 20000;
constexpr qint64 maxPictureFileBytes = 256 * 1024 * 1024;

// A picture file as opened: the picture and the measurement document at its end,
// both taken from the same bytes.
struct PictureFile {
    QImage picture;
    QByteArray measurements;  // empty when the file carries none
    // False when the file ends before its picture does (an interrupted copy):
    // the decoder fills the missing part with grey.
    bool complete = true;
    // The file's bytes without the measurement trailer: the picture exactly as
    // it was encoded, to be written again unchanged.
    QByteArray encoded;
};

// "bmp", "jpeg" or "png" by the first bytes of `bytes`; empty for anything else.
QByteArray pictureFormatOf(const QByteArray &bytes);
// Whether the picture in `bytes` ends as its format says it must: a JPEG's
// end-of-image marker after its first scan, a PNG's IEND chunk, a BMP's full
// length. Any bytes are safe to pass.
bool pictureIsComplete(const QByteArray &bytes);
// Decodes the bytes of a picture file: BMP, JPEG or PNG by content, no larger than
// maxPicturePixels by its header. False with the reason for the user otherwise.
bool decodePictureFile(const QByteArray &bytes, PictureFile *file, QString *error = nullptr);
// One read of `path` (a regular file of at most maxPictureFileBytes), decoded as above.
bool readPictureFile(const QString &path, PictureFile *file, QString *error = nullptr);
// The size `path` would open with, from its header, under the checks of
// readPictureFile but without decoding the pixels; `complete` tells whether
// the file holds the whole picture (pictureIsComplete).
bool readPictureSize(const QString &path, QSize *size, QString *error = nullptr, bool *complete = nullptr);

// "captureNNNNN.jpg", one more than the largest such number in `dir` (0 when none);
// empty when the number would need more than five digits.
QString nextCaptureName(const QString &dir);

// `quickSavePath` + "/" + "yyyyMMdd_hhmmss_zzz" of `when` + ".jpg".
QString quickSaveFileName(const QString &quickSavePath, const QDateTime &when);

// The bytes of `picture` encoded as `format` ("png", "jpg", "bmp", ...). PNG
// takes zlib's default compression whatever `quality` says (quality 100 would
// store it uncompressed). False with a reason when it cannot be encoded.
bool encodePicture(const QImage &picture, const QByteArray &format, int quality, QByteArray *bytes,
                   QString *error = nullptr);
// Writes `encoded` picture bytes to `path` as they are, followed by a measurement
// trailer of `measurementDocument` when it is not empty.
bool writeEncodedPicture(const QString &path, const QByteArray &encoded, const QByteArray &measurementDocument,
                         QString *error = nullptr);

// Encodes `picture` into `path` (format from the suffix unless `format` is given),
// optionally followed by a measurement trailer of `measurementDocument`. Returns
// false with a reason in `error` when nothing was written.
bool writePicture(const QImage &picture, const QString &path, int quality, QString *error,
                  const QByteArray &format = QByteArray(), const QByteArray &measurementDocument = QByteArray());

// One measured quantity of a label line: "Len", 1.5, "mm" (areas "mm²").
struct CsvValue {
    CsvValue() = default;
    CsvValue(const QString &theName, double theValue, const QString &theUnit)
        : name(theName), value(theValue), unit(theUnit)
    {
    }
    QString name;
    double value = 0;
    QString unit;
};
// One exported row: the shape's type name, its label text and its values.
struct CsvRow {
    CsvRow() = default;
    CsvRow(const QString &theType, const QString &theLabel, const QList<CsvValue> &theValues = {})
        : type(theType), label(theLabel), values(theValues)
    {
    }
    QString type;
    QString label;
    QList<CsvValue> values;
};

// A header line, then lines "n,type,"text"" in row order, each followed by name,
// value and unit columns for every value, the header as wide as the widest row.
// Line breaks of a label become "; " so that every row is one line; quotes inside
// are doubled; numbers are written with "." whatever the locale.
QString csvText(const QList<CsvRow> &rows);
// Two key,value lines and a blank line that go before the table: the name of the
// calibration the results were computed with and its micrometres per pixel of
// the picture, both empty cells when none holds (results in pixels):
//   Calibration,"20x objective"
//   um per pixel,0.5
QString csvCalibrationLines(const QString &name, double umPerPixel);
// Writes `preamble` and csvText(rows) to `path` as UTF-8 with a byte order mark
// (spreadsheets need it for "²" and "°"); false with a reason in `error` when
// nothing was written.
bool writeCsv(const QString &path, const QList<CsvRow> &rows, QString *error, const QString &preamble = QString());
// The same for CSV lines made with csvField() and csvNumber().
bool writeCsvText(const QString &path, const QString &text, QString *error);
// A text field in quotes, one line (line breaks become "; "), quotes doubled.
QString csvField(QString text);
// A number with "." whatever the locale, in the fewest digits that read back exactly.
QString csvNumber(double value);

Q_DECLARE_METATYPE(CsvRow)
