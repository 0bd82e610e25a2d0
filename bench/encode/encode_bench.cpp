// Throughput of the whole-file conversion to Shift-JIS from UTF-8, UTF-16 and
// EUC-JP, beside the iconv command converting the same files.
#include "dataFileKind.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// One source encoding: `name` serves as file name and label, `iconvName` goes to iconv, and
// `codePage` goes to ConvertEncoding.
struct Sample {
    const char* name;
    const char* iconvName;
    int codePage;
};

// The benchmark argument indexes this table, so a new entry also needs a larger `paths` array in
// sourceFile and a wider DenseRange in both registrations.
const Sample kSamples[] = {
    {"utf8", "UTF-8", 65001},
    {"utf16le", "UTF-16LE", 1200},
    {"eucjp", "EUC-JP-MS", 51932},
};

std::string folder()
{
    static std::string dir = [] {
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array; the static makes this happen once per process.
        char templ[] = "/tmp/encode_bench_XXXXXX";
        return std::string(mkdtemp(templ)) + "/";
    }();
    return dir;
}

std::string fromUtf8(const char* to, const std::string& utf8)
{
    iconv_t cd = iconv_open(to, "UTF-8");
    // Twice the input is enough for UTF-16, where an ASCII byte becomes two bytes and a three-byte
    // kana or kanji also becomes two.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* ip = const_cast<char*>(utf8.data());
    size_t il = utf8.size();
    char* op = out.data();
    size_t ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // iconv lowers `ol` to the bytes left unused: 100 input bytes give a buffer of 216, and with
    // 96 left the result is 120 bytes long.
    out.resize(out.size() - ol);
    return out;
}

// About 4 MB of mixed Japanese and English lines, written once per encoding.
const std::string& sourceFile(const Sample& s)
{
    static std::string paths[3];
    // The index comes from the address, so `s` must be a reference into kSamples itself, never a
    // copy.
    std::string& path = paths[&s - kSamples];
    if (path.empty()) {
        std::string text;
        const char* lines[] = {
            "本日は晴天なり。The quick brown fox jumps over the lazy dog.\r\n",
            "翻訳支援ツールで日本語と英語の対訳を作成します。①②③ ㈱ ～\r\n",
            "カタカナ、ひらがな、漢字が混在した文章の変換速度を測ります。\r\n",
            "Plain ASCII line with numbers 0123456789 and punctuation!?\r\n",
        };
        // The 4 MB limit applies to the UTF-8 text, in whole lines; the files in the other
        // encodings come out at their own sizes.
        for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
            text += lines[i % 4];
        std::string bytes = fromUtf8(s.iconvName, text);
        // Converting to the name UTF-16LE writes no byte-order mark, so it is put in front here.
        if (s.codePage == 1200)
            bytes = "\xFF\xFE" + bytes;
        path = folder() + s.name + ".txt";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    return path;
}

long fileSize(const std::string& path)
{
    // Opening with `ate` puts the position at the end, where tellg equals the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<long>(in.tellg());
}

void BM_ConvertEncoding(benchmark::State& state)
{
    const Sample& s = kSamples[state.range(0)];
    std::string src = platform::utf8ToCp932(sourceFile(s));
    std::string dst = platform::utf8ToCp932(folder() + s.name + ".sjis");
    CdataFileKind kinds;
    for (auto _ : state) {
        int r = kinds.ConvertEncoding(src.c_str(), dst.c_str(), s.codePage, TRUE);
        if (r != 1) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    // Both benchmarks count source bytes, not output bytes, so their rates compare directly for
    // the same encoding.
    state.SetBytesProcessed(state.iterations() * fileSize(sourceFile(s)));
    state.SetLabel(s.name);
}

void BM_IconvCommand(benchmark::State& state)
{
    const Sample& s = kSamples[state.range(0)];
    // The command reads the byte-order mark only under the name UTF-16.
    const char* from = s.codePage == 1200 ? "UTF-16" : s.iconvName;
    // The timed command includes starting the shell and iconv as well as the conversion.
    std::string cmd = std::string("iconv -f ") + from + " -t CP932 " + sourceFile(s) + " > " + folder() +
                      s.name + ".cmd";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("iconv command failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * fileSize(sourceFile(s)));
    state.SetLabel(s.name);
}

// Wall-clock time on both sides: the command's work is done in a child process.
BENCHMARK(BM_ConvertEncoding)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IconvCommand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
