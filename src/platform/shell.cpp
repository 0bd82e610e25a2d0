// ShellExecuteA on the desktop's MIME associations and xdg-open, detached
// program starts, and HtmlHelpA on top of them.
#include "platform/shell.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands files to the desktop's opener and starts programs without waiting for them. ShellExecuteA
// turns the path into an absolute POSIX one, checks that it exists and can be read, asks
// hasMimeHandler whether a program is named for its type, and then runs the opener through
// startProgram, which startDetached also uses. HtmlHelpA picks the page and passes it to
// ShellExecuteA. Start failures travel up as errno values: ShellExecuteA maps them to result
// codes, startDetached leaves them in errno.
HINSTANCE shellResult(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

// Any value above 32 reports success.
constexpr int kStarted = 42;

QString envText(const char* name)
{
    const char* v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}

QString opener()
{
    const QString hook = envText("QUILLON_OPEN_PROGRAM");
    return hook.isEmpty() ? QStringLiteral("xdg-open") : hook;
}

// The executable of a program name: a name with "/" as it is, any other
// looked up on PATH. Empty with errno set when there is none to run.
QString resolveProgram(const QString& program)
{
    if (program.isEmpty()) {
        errno = ENOENT;
        return QString();
    }
    // A relative name with "/" is resolved against this process's current directory, not the
    // working folder the program will get.
    QString exe = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFileInfo::exists(exe)) {
        errno = ENOENT;
        return QString();
    }
    const QByteArray local = QFile::encodeName(exe);
    // A folder passes the X_OK test when it may be searched, so it has to be ruled out separately.
    if (access(local.constData(), X_OK) != 0 || QFileInfo(exe).isDir()) {
        errno = EACCES;
        return QString();
    }
    return exe;
}

// 0 when started; otherwise the errno of the failure.
int startProgram(const QString& program, const QStringList& args, const QString& folder, qint64* pid)
{
    const QString exe = resolveProgram(program);
    if (exe.isEmpty())
        return errno;
    qint64 started = 0;
    // Qt reports no more than success or failure here, so ECHILD stands for whatever went wrong
    // after the program was found.
    if (!QProcess::startDetached(exe, args, folder, &started))
        return ECHILD;
    if (pid)
        *pid = started;
    return 0;
}

// ------------------------------------------------------------ MIME associations

QStringList envDirs(const char* name, const QString& fallback)
{
    // An unset and an empty variable both take the fallback. Relative entries are dropped:
    // "/usr/share:share" gives just "/usr/share".
    QString value = envText(name);
    if (value.isEmpty())
        value = fallback;
    QStringList dirs;
    for (const QString& d : value.split(':', Qt::SkipEmptyParts))
        if (d.startsWith('/'))
            dirs << d;
    return dirs;
}

QString homeDir(const char* name, const char* below)
{
    const QString v = envText(name);
    if (v.startsWith('/'))
        return v;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(below);
}

QStringList configDirs()
{
    // The user's own folder comes before the system ones.
    return QStringList{homeDir("XDG_CONFIG_HOME", ".config")} + envDirs("XDG_CONFIG_DIRS", "/etc/xdg");
}

QStringList applicationDirs()
{
    QStringList dirs;
    for (const QString& d : QStringList{homeDir("XDG_DATA_HOME", ".local/share")} +
                                envDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        dirs << d + QStringLiteral("/applications");
    return dirs;
}

// The ids listed for one of the types in a group of a desktop list file
// ("type=a.desktop;b.desktop;").
QStringList listedIds(const QString& file, const QStringList& groups, const QStringList& types)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList ids;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith('[')) {
            // Strips the brackets: "[MIME Cache]" has 12 characters, and the 10 from index 1 are
            // "MIME Cache". Each header switches inGroup afresh, so a group that appears twice is
            // read both times.
            inGroup = groups.contains(line.mid(1, line.size() - 2));
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf('=');
        // Skips lines without "=" and lines with nothing before it. For
        // "text/plain=a.desktop;b.desktop;" the key is "text/plain" and two ids are added; the
        // closing ";" adds no empty one.
        if (eq <= 0 || !types.contains(line.left(eq).trimmed()))
            continue;
        ids += line.mid(eq + 1).split(';', Qt::SkipEmptyParts);
    }
    return ids;
}

bool desktopEntryInstalled(const QString& id, const QStringList& appDirs)
{
    // A list can still name a program that has since been removed, so an id counts only when its
    // entry file exists.
    for (const QString& d : appDirs)
        if (QFileInfo(d + QLatin1Char('/') + id.trimmed()).isFile())
            return true;
    return false;
}

// An installed desktop entry whose MimeType line names one of the types.
bool desktopEntryClaims(const QStringList& types, const QStringList& appDirs)
{
    for (const QString& d : appDirs) {
        const QStringList entries = QDir(d).entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString& e : entries) {
            QFile f(d + QLatin1Char('/') + e);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                if (!line.startsWith(QLatin1String("MimeType=")))
                    continue;
                // 9 is the length of "MimeType=". Only the first such line of an entry is read;
                // the break then moves on to the next file.
                for (const QString& t : line.mid(9).split(';', Qt::SkipEmptyParts))
                    if (types.contains(t.trimmed()))
                        return true;
                break;
            }
        }
    }
    return false;
}

}  // namespace

namespace platform {

bool hasMimeHandler(const std::string& mimeType)
{
    QMimeDatabase db;
    const QString name = QString::fromStdString(mimeType);
    // The asked name stays in the list even when the database does not know it. Ancestors let a
    // general program serve a special type: text/x-csrc derives from text/plain, so a plain text
    // editor is enough.
    QStringList types{name};
    const QMimeType type = db.mimeTypeForName(name);
    if (type.isValid())
        types << type.name() << type.allAncestors() << type.aliases();
    types.removeDuplicates();

    const QStringList appDirs = applicationDirs();
    QStringList lists;
    // The desktop's own list first, in the XDG lookup order for mimeapps.list.
    const QStringList desktops = envText("XDG_CURRENT_DESKTOP").toLower().split(':', Qt::SkipEmptyParts);
    for (const QString& d : configDirs()) {
        for (const QString& desktop : desktops)
            lists << d + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << d + QStringLiteral("/mimeapps.list");
    }
    for (const QString& d : appDirs)
        lists << d + QStringLiteral("/mimeapps.list") << d + QStringLiteral("/defaults.list");
    const QStringList groups{QStringLiteral("Default Applications"), QStringLiteral("Added Associations")};
    // One installed match settles the answer, so the order of the lists affects how soon the
    // search ends, not its result.
    for (const QString& list : lists)
        for (const QString& id : listedIds(list, groups, types))
            if (desktopEntryInstalled(id, appDirs))
                return true;
    for (const QString& d : appDirs)
        for (const QString& id : listedIds(d + QStringLiteral("/mimeinfo.cache"), {QStringLiteral("MIME Cache")}, types))
            if (desktopEntryInstalled(id, appDirs))
                return true;
    // Last, because it opens the desktop entries one by one; it finds programs that no list or
    // cache mentions.
    return desktopEntryClaims(types, appDirs);
}

BOOL startDetached(const std::string& program, const std::vector<std::string>& args, int64_t* pid)
{
    QString exe = QString::fromStdString(toOsPath(program));
    // The whole name must match, so a path ending in "notepad.exe" is started as an ordinary
    // program.
    const bool editor = strcasecmp(program.c_str(), "notepad") == 0 || strcasecmp(program.c_str(), "notepad.exe") == 0;
    if (editor) {
        const QString chosen = envText("QUILLON_EDITOR_PROGRAM");
        exe = chosen.isEmpty() ? opener() : chosen;
    }
    QStringList list;
    for (const std::string& a : args) {
        if (editor) {
            // Absolute, so that a name beginning with "-" is never read as an option.
            list << QFileInfo(QString::fromStdString(toOsPath(a))).absoluteFilePath();
        } else {
            list << fromCp932(a);
        }
    }
    qint64 started = 0;
    // The empty folder lets the program inherit this process's working directory. On failure *pid
    // is left untouched.
    const int err = startProgram(exe, list, QString(), &started);
    if (err != 0) {
        errno = err;
        return FALSE;
    }
    if (pid)
        *pid = started;
    return TRUE;
}

}  // namespace platform

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR lpDirectory, INT)
{
    if (lpOperation && *lpOperation && strcasecmp(lpOperation, "open") != 0)
        return shellResult(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return shellResult(SE_ERR_FNF);

    const QString folder = lpDirectory && *lpDirectory ? QString::fromStdString(platform::toOsPath(lpDirectory))
                                                       : QString();
    QString path = QString::fromStdString(platform::toOsPath(lpFile));
    // A relative file is taken from lpDirectory when given: "../a.txt" with "/home/u" becomes
    // "/home/u/../a.txt", which cleanPath shortens to "/home/a.txt".
    if (QFileInfo(path).isRelative())
        path = QDir(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath(path);
    path = QDir::cleanPath(path);

    const QByteArray local = QFile::encodeName(path);
    struct stat st = {};
    if (stat(local.constData(), &st) != 0) {
        // Saved at once, since the file checks below may overwrite errno.
        const int err = errno;
        if (err == EACCES)
            return shellResult(SE_ERR_ACCESSDENIED);
        // The file is missing: its folder decides which of the two it is.
        const QFileInfo parent(QFileInfo(path).absolutePath());
        // For a missing /a/b/c.txt the result is 2 when /a/b is a folder and 3 when it is not.
        // ENOTDIR means that a file stands where the path needs a folder, so it also gives 3.
        return shellResult(err != ENOTDIR && parent.isDir() ? SE_ERR_FNF : SE_ERR_PNF);
    }
    if (access(local.constData(), R_OK) != 0)
        return shellResult(SE_ERR_ACCESSDENIED);

    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Asked before the start because the opener runs detached: if it found no program itself, that
    // failure would never come back here.
    if (!platform::hasMimeHandler(type.name().toStdString()))
        return shellResult(SE_ERR_NOASSOC);
    const int err = startProgram(opener(), {path}, folder, nullptr);
    if (err == ENOENT || err == EACCES)
        return shellResult(SE_ERR_NOASSOC);  // no opener: no program can take the file
    if (err != 0)
        return shellResult(SE_ERR_OOM);
    return shellResult(kStarted);
}

HWND HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR)
{
    if (uCommand != HH_DISPLAY_TOC && uCommand != HH_DISPLAY_INDEX && uCommand != HH_DISPLAY_SEARCH)
        return nullptr;
    if (!pszFile || !*pszFile)
        return nullptr;
    const QString path = QString::fromStdString(platform::toOsPath(pszFile));
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    // Stays in the caller's encoding, which ShellExecuteA expects; a found index page is therefore
    // converted back with fromOsPath. A folder without index.html is passed on as it is.
    std::string target = pszFile;
    if (info.isDir()) {
        const QFileInfo index(QDir(path).filePath(QStringLiteral("index.html")));
        if (index.isFile())
            target = platform::fromOsPath(index.absoluteFilePath().toStdString());
    }
    // The result is dropped, so a caller cannot tell from the null whether a page was opened.
    ShellExecuteA(hwndCaller, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return nullptr;
}
