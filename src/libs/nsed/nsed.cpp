// The script is a file, never a command-line text, and sed runs sandboxed
// (no command execution, no reads or writes of other files), so a script
// can only turn its input into its output.
#include "nsed.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/process.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

thread_local std::string g_error;

const char* const kSed[] = {"/usr/bin/sed", "/bin/sed"};

int fail(int code, const std::string& text)
{
    g_error = text;
    return code;
}

bool regularFile(const std::string& osPath, struct stat* st)
{
    return stat(osPath.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

}  // namespace

int nsed(const char* script, const char* input, const char* output, int quiet, int seconds)
{
    g_error.clear();
    if (!script || !*script || !input || !*input || !output || !*output)
        return fail(-1, J("スクリプト、入力と出力のファイルを指定してください"));
    const std::string scriptOs = platform::toOsPath(script), inputOs = platform::toOsPath(input),
                      outputOs = platform::toOsPath(output);
    struct stat scriptSt{}, inputSt{}, outputSt{}, folderSt{};
    if (!regularFile(scriptOs, &scriptSt))
        return fail(-1, J("スクリプトファイルがありません: ") + platform::userPath(script));
    if (!regularFile(inputOs, &inputSt))
        return fail(-1, J("入力ファイルがありません: ") + platform::userPath(input));
    const std::string folder = platform::osFolderOf(outputOs);
    if (stat(folder.c_str(), &folderSt) != 0 || !S_ISDIR(folderSt.st_mode))
        return fail(-1, J("出力先のフォルダがありません: ") + platform::userPath(output));
    if (stat(outputOs.c_str(), &outputSt) == 0) {
        const bool same = (outputSt.st_dev == inputSt.st_dev && outputSt.st_ino == inputSt.st_ino) ||
                          (outputSt.st_dev == scriptSt.st_dev && outputSt.st_ino == scriptSt.st_ino);
        if (same || !S_ISREG(outputSt.st_mode))
            return fail(-1, J("出力ファイルには入力やスクリプトと別のファイルを指定してください: ") +
                                platform::userPath(output));
    }
    const char* sed = nullptr;
    for (const char* candidate : kSed)
        if (access(candidate, X_OK) == 0) {
            sed = candidate;
            break;
        }
    if (!sed)
        return fail(-3, J("sed が見つかりません"));
    std::vector<std::string> argv = {sed, "--sandbox"};
    if (quiet)
        argv.push_back("-n");
    argv.insert(argv.end(), {"-f", scriptOs, "--", inputOs});
    // The edit goes to a file of its own beside the output, which takes its
    // place only when sed succeeded.
    std::string temp = outputOs + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return fail(-1, J("出力ファイルを作成できません: ") + platform::userPath(output));
    // A new file gets the mode any other file made here gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    // The C locale passes every byte through, so CP932 text is edited as
    // bytes and never refused as a bad multibyte sequence.
    const platform::ProcessRun run =
        platform::runToFile(argv, {"LC_ALL=C"}, temp, seconds > 0 ? seconds : 60);
    if (run.exitCode == 0 && std::rename(temp.c_str(), outputOs.c_str()) == 0)
        return 0;
    unlink(temp.c_str());
    if (run.exitCode == -2)
        return fail(-2, J("sed の実行が時間内に終わりませんでした"));
    if (run.exitCode < 0 || run.exitCode == 127)
        return fail(-3, J("sed を実行できません"));
    std::string text = run.errorOutput;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return fail(run.exitCode == 0 ? 4 : run.exitCode, text.empty() ? J("sed が失敗しました") : platform::utf8ToCp932(text));
}

const char* nsederrmsg() { return g_error.c_str(); }
