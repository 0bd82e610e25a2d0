// Desktop entry, MIME types and icons of the pair documents for a user whose
// desktop does not know them yet.
#include "veltoDocRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Installs the desktop entry, MIME package and icons by copying them from the program's share
// folder to the same relative paths in the user's data folder. A desktop entry that exists
// already, in the user's folder or a system one, ends the work before anything is read. Otherwise
// each listed file is read, the entry's Exec lines are rewritten for the given program, and the
// bytes reach their target through a temporary file. Once a MIME package has been written, the
// database tool is started without waiting for it.
const char* const kEntry = "applications/quillon.desktop";
const char* const kFiles[] = {
    kEntry,
    "mime/packages/quillon.xml",
    "icons/hicolor/scalable/apps/quillon.svg",
    "icons/hicolor/scalable/mimetypes/application-x-quillon-pair.svg",
};

QString userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return !xdg.isEmpty() ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
}

bool systemHas(const QString& relative)
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QFileInfo::exists(dir + QLatin1Char('/') + relative))
            return true;
    return false;
}

// An Exec argument quoted as the desktop entry format asks.
QString quotedExec(const QString& program)
{
    QString q = program;
    // The backslash must be escaped first: the later rounds add backslashes, which would otherwise
    // be doubled. So a"b becomes a\"b and not a\\"b.
    for (const char* c : {"\\", "\"", "`", "$"})
        q.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        f.remove();
        return false;
    }
    f.close();
    // QFile::rename does not overwrite an existing file, so the old target goes first. This point
    // is reached only with the new content complete in the temporary file.
    QFile::remove(path);
    return QFile::rename(temp, path);
}

}  // namespace

BOOL RegisterDocumentTypes(const QString& systemFolder, const QString& program)
{
    if (QFileInfo::exists(userDataHome() + QLatin1Char('/') + kEntry) || systemHas(QString::fromLatin1(kEntry)))
        return TRUE;
    QString source = systemFolder;
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!source.endsWith(QLatin1Char('/')))
        source += QLatin1Char('/');
    source += QStringLiteral("share/");
    bool ok = true;
    bool mime = false;
    for (const char* relative : kFiles) {
        QFile in(source + QLatin1String(relative));
        if (!in.open(QIODevice::ReadOnly)) {
            ok = false;
            continue;
        }
        QByteArray bytes = in.readAll();
        // This compares pointers, not text. It works because the first element of kFiles is
        // initialised from kEntry itself; a repeated literal there need not compare equal.
        if (relative == kEntry) {
            QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
            for (QString& line : lines)
                if (line.startsWith(QLatin1String("Exec=")))
                    line = QStringLiteral("Exec=") + quotedExec(program) + QStringLiteral(" %F");
            bytes = lines.join(QLatin1Char('\n')).toUtf8();
        }
        const QString target = userDataHome() + QLatin1Char('/') + QLatin1String(relative);
        if (!writeFile(target, bytes))
            ok = false;
        else if (target.endsWith(QLatin1String(".xml")))
            mime = true;
    }
    // The desktop reads the MIME packages through the database built from them.
    const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (mime && !update.isEmpty())
        QProcess::startDetached(update, {userDataHome() + QStringLiteral("/mime")});
    return ok ? TRUE : FALSE;
}
