// quillonScript: runs one JavaScript file with its arguments; the exit code is
// the script's (WScript.Quit) or 1 when it failed.
#include "scriptHost.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    CscriptHost host(args);
    const int code = host.run();
    // Whoever started the script with an error file learns where it failed.
    if (host.failed()) {
        if (const char* report = std::getenv("QUILLON_SCRIPT_ERRORS")) {
            QFile f(QString::fromLocal8Bit(report));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                const ScriptError& e = host.lastError();
                f.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                            .arg(e.line)
                            .arg(e.column)
                            .arg(e.code)
                            .arg(e.source, e.description)
                            .toUtf8());
            }
        }
    }
    return code;
}
