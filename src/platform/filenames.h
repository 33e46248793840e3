#pragma once
// File names on Linux are bytes, not text. Qt 5 turns them into QStrings with
// the locale's codec, which replaces bytes that are not UTF-8 with U+FFFD: such
// a file cannot be opened, and a name given on the command line is written
// under another name. The codec installed here reads UTF-8 and keeps every
// other byte as a code point of its own (U+DC80 + byte, as Python's
// "surrogateescape" does), which it writes back as that byte, so that
// QFile::decodeName and QFile::encodeName give back any name the file system
// holds, and command-line arguments reach the files they name.
#include <QByteArray>

// Installs the codec as the locale's when the locale is UTF-8 or plain ASCII
// (the C locale); other locales keep theirs. Call once, after the application
// object exists and before its arguments are read. True when installed.
bool useByteExactFileNames();
