#pragma once
// `zorvat --stack OUT.png IN1 IN2 …`: focus stacking of picture files from the
// command line, with the engine of the live series, without a window or a
// display. `--no-align` fuses the frames as they come.
//
// Standard output carries one line per frame (the file, then what became of
// it) and the counts at the end, nothing else: the fusion's stage timings,
// which the worker writes to std::cout, go to a null buffer while the job
// runs, and the lines are written through C stdio. Errors go to standard error.
// Exit codes: 0 written, 1 an input or the output failed, 2 a wrong command line
// (too few inputs, unknown output format, unknown option), 3 written but fewer
// than half the frames registered. `--crop` crops to the area every frame covers.
#include <QStringList>

// The text `zorvat --help` prints.
const char *commandLineHelp();
// True when the command line asks for the help text.
bool isHelpCommand(int argc, char **argv);
// "zorvat <version>", the version of the build (the CMake project's).
const char *versionText();
// True when the command line asks for the version.
bool isVersionCommand(int argc, char **argv);

// True when the command line asks for a stack; main() then makes no widgets.
bool isStackCommand(int argc, char **argv);

// Runs the stack to its end; needs a QCoreApplication. Returns the exit code.
int runStackCommand(const QStringList &arguments);
