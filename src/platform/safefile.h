#pragma once
// Reading and writing whole files without trusting the file system: reads take
// regular files only and never more than a stated number of bytes; writes either
// replace the file completely or leave the previous one as it was.
#include <QByteArray>
#include <QString>
#include <functional>

class QSaveFile;

// Reads all of `path` into `bytes`. Refuses (false, reason in `error`) anything that
// is not a regular file (a FIFO would block until a writer comes) and files larger
// than `maxBytes`. The type and size are taken from the opened file itself, so a
// file swapped after a check cannot slip through.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr);

// Writes `path` in one go through a QSaveFile: `fill` writes the content and returns
// false with a reason when it cannot. The buffered data is flushed and checked
// before commit(), which in Qt 5 can report success after a failed write on a full
// disk. On any failure the previous file stays and `error` gets the file's own
// error text. An existing `path` that is not a regular file (a FIFO, a device,
// a socket, or a link to one) is refused: it would be replaced, not written.
bool writeFileWhole(const QString &path, const std::function<bool(QSaveFile &, QString &)> &fill,
                    QString *error = nullptr);
bool writeFileWhole(const QString &path, const QByteArray &content, QString *error = nullptr);
