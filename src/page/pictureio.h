#pragma once
// Pictures in and out of pages: the measurement trailer at the end of a picture
// file, file names for captures and quick saves, picture and CSV writing. Writes
// go through QSaveFile, so a failed write never destroys the previous file.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QDateTime;
class QIODevice;
class QImage;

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

// "captureNNNNN.jpg", one more than the largest such number in `dir` (0 when none);
// empty when the number would need more than five digits.
QString nextCaptureName(const QString &dir);

// `quickSavePath` + "/" + "yyyyMMdd_hhmmss_zzz" of `when` + ".jpg".
QString quickSaveFileName(const QString &quickSavePath, const QDateTime &when);

// Encodes `picture` into `path` (format from the suffix unless `format` is given),
// optionally followed by a measurement trailer of `measurementDocument`. Returns
// false with a reason in `error` when nothing was written.
bool writePicture(const QImage &picture, const QString &path, int quality, QString *error,
                  const QByteArray &format = QByteArray(),
                  const QByteArray &measurementDocument = QByteArray());

// One exported row: the shape's type name and its label text.
using CsvRow = QPair<QString, QString>;

// Lines "n,type,"text"\n" in row order; quotes inside the text are doubled.
QString csvText(const QList<CsvRow> &rows);
// Writes csvText(rows) to `path` in the locale's encoding; false with a reason in
// `error` when the file could not be written.
bool writeCsv(const QString &path, const QList<CsvRow> &rows, QString *error);
