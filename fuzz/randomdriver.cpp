// A seeded random driver for fuzz targets where the compiler has no libFuzzer.
// It takes libFuzzer's options for the same purpose:
//   -seed=N            the seed (0 or none: one from the clock), printed at start
//   -runs=N            stop after N inputs (default: no limit)
//   -max_total_time=S  stop after S seconds (default: no limit)
//   -max_len=N         the longest input made (default 4096)
//   -artifact_prefix=P where a finding's input is written (default ./)
// Other options are ignored. A file argument is run once as it stands; a
// directory argument adds its files as seeds that the inputs are mutated from.
// On a finding (a sanitizer report or a crash) it prints the input as hex and
// writes it to P + "crash-input"; the process then ends with the failure.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));
// From the sanitizer runtimes, when the driver is built with one.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// The input under test, kept where the death handlers can reach it without
// allocating.
const uint8_t *g_current = nullptr;
size_t g_currentSize = 0;
char g_artifactPath[4096] = "./crash-input";

void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

// Async-signal-safe: only write(2) and a stack buffer.
void reportCurrentInput()
{
    static const char Digits[] = "0123456789abcdef";
    char line[3 * 32 + 1];
    const char header[] = "\n==== finding: the input as hex (";
    writeAll(2, header, sizeof header - 1);
    char number[24];
    int n = 0;
    size_t size = g_currentSize;
    do {
        number[sizeof number - 1 - n++] = char('0' + size % 10);
        size /= 10;
    } while (size > 0);
    writeAll(2, number + sizeof number - n, size_t(n));
    writeAll(2, " bytes) ====\n", 13);
    for (size_t at = 0; at < g_currentSize; at += 32) {
        const size_t end = at + 32 < g_currentSize ? at + 32 : g_currentSize;
        size_t used = 0;
        for (size_t i = at; i < end; ++i) {
            line[used++] = Digits[g_current[i] >> 4];
            line[used++] = Digits[g_current[i] & 0xF];
            line[used++] = i + 1 < end ? ' ' : '\n';
        }
        writeAll(2, line, used);
    }
    writeAll(2, "==== end of input ====\n", 23);

    const int fd = ::open(g_artifactPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        writeAll(fd, reinterpret_cast<const char *>(g_current), g_currentSize);
        ::close(fd);
        writeAll(2, "written to ", 11);
        writeAll(2, g_artifactPath, std::strlen(g_artifactPath));
        writeAll(2, "\n", 1);
    }
}

void onDeath()
{
    if (g_current)
        reportCurrentInput();
}

void onSignal(int signal)
{
    onDeath();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installDeathHandlers()
{
    // A sanitizer handles crashes itself and calls back before it ends the
    // process; without one the signals are caught here.
    if (__sanitizer_set_death_callback) {
        __sanitizer_set_death_callback(onDeath);
        return;
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onSignal);
}

bool readFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

void runOne(const std::vector<uint8_t> &input)
{
    // A copy of exactly the input's size, so that the sanitizer catches a
    // read one byte past its end.
    auto *copy = static_cast<uint8_t *>(std::malloc(input.empty() ? 1 : input.size()));
    if (!input.empty())
        std::memcpy(copy, input.data(), input.size());
    g_current = copy;
    g_currentSize = input.size();
    LLVMFuzzerTestOneInput(copy, input.size());
    g_current = nullptr;
    g_currentSize = 0;
    std::free(copy);
}

class Mutator
{
public:
    Mutator(uint64_t seed, size_t maxLength)
        : m_random(seed), m_maxLength(maxLength)
    {
    }

    std::vector<uint8_t> next(const std::vector<std::vector<uint8_t>> &seeds)
    {
        std::vector<uint8_t> input;
        if (!seeds.empty() && below(4) != 0)
            input = seeds[below(seeds.size())];
        else
            input = fresh();
        const size_t edits = 1 + below(8);
        for (size_t i = 0; i < edits; ++i)
            mutate(input);
        if (input.size() > m_maxLength)
            input.resize(m_maxLength);
        return input;
    }

private:
    size_t below(size_t bound) { return bound == 0 ? 0 : size_t(m_random() % bound); }

    // Short inputs are the most telling, so lengths favour them.
    std::vector<uint8_t> fresh()
    {
        const size_t limit = size_t(1) << below(13);
        std::vector<uint8_t> bytes(below(std::min(limit, m_maxLength) + 1));
        for (uint8_t &b : bytes)
            b = interesting();
        return bytes;
    }

    uint8_t interesting()
    {
        static const uint8_t Values[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFF, 0xA0, 0xA1,
                                         0x3C, 0x3E, 0x2F, 0x3F, 0x21, 0x61, 0x60, 0x91};
        return below(3) == 0 ? Values[below(sizeof Values)] : uint8_t(m_random());
    }

    void mutate(std::vector<uint8_t> &bytes)
    {
        switch (below(6)) {
        case 0: // change a byte
            if (!bytes.empty())
                bytes[below(bytes.size())] = interesting();
            break;
        case 1: // flip a bit
            if (!bytes.empty())
                bytes[below(bytes.size())] ^= uint8_t(1u << below(8));
            break;
        case 2: // insert bytes
            if (bytes.size() < m_maxLength) {
                const size_t at = below(bytes.size() + 1);
                const size_t count = 1 + below(8);
                for (size_t i = 0; i < count; ++i)
                    bytes.insert(bytes.begin() + long(at), interesting());
            }
            break;
        case 3: // erase bytes
            if (!bytes.empty()) {
                const size_t at = below(bytes.size());
                const size_t count = std::min(bytes.size() - at, 1 + below(8));
                bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at + count));
            }
            break;
        case 4: // repeat a stretch, which makes nesting and long lists
            if (!bytes.empty() && bytes.size() < m_maxLength) {
                const size_t at = below(bytes.size());
                const size_t count = std::min(bytes.size() - at, 1 + below(16));
                const std::vector<uint8_t> stretch(bytes.begin() + long(at), bytes.begin() + long(at + count));
                const size_t times = 1 + below(64);
                for (size_t i = 0; i < times && bytes.size() + count <= m_maxLength; ++i)
                    bytes.insert(bytes.begin() + long(at), stretch.begin(), stretch.end());
            }
            break;
        default: // cut
            if (!bytes.empty())
                bytes.resize(below(bytes.size()));
            break;
        }
    }

    std::mt19937_64 m_random;
    size_t m_maxLength;
};

bool startsWith(const char *text, const char *prefix, const char **rest)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0)
        return false;
    *rest = text + n;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    uint64_t seed = 0;
    long long runs = -1;
    long long maxSeconds = -1;
    size_t maxLength = 4096;
    std::vector<std::string> files;
    std::vector<std::vector<uint8_t>> seeds;

    for (int i = 1; i < argc; ++i) {
        const char *value = nullptr;
        if (startsWith(argv[i], "-seed=", &value)) {
            seed = std::strtoull(value, nullptr, 10);
        } else if (startsWith(argv[i], "-runs=", &value)) {
            runs = std::atoll(value);
        } else if (startsWith(argv[i], "-max_total_time=", &value)) {
            maxSeconds = std::atoll(value);
        } else if (startsWith(argv[i], "-max_len=", &value)) {
            maxLength = size_t(std::max(1LL, std::atoll(value)));
        } else if (startsWith(argv[i], "-artifact_prefix=", &value)) {
            std::snprintf(g_artifactPath, sizeof g_artifactPath, "%scrash-input", value);
        } else if (argv[i][0] == '-') {
            // libFuzzer's other options mean nothing here.
        } else {
            struct stat info;
            if (::stat(argv[i], &info) == 0 && S_ISDIR(info.st_mode)) {
                if (DIR *dir = ::opendir(argv[i])) {
                    while (const dirent *entry = ::readdir(dir)) {
                        std::vector<uint8_t> bytes;
                        const std::string path = std::string(argv[i]) + "/" + entry->d_name;
                        if (entry->d_name[0] != '.' && readFile(path, bytes))
                            seeds.push_back(bytes);
                    }
                    ::closedir(dir);
                }
            } else {
                files.push_back(argv[i]);
            }
        }
    }
    if (seed == 0)
        seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;

    installDeathHandlers();

    if (!files.empty()) {
        for (const std::string &path : files) {
            std::vector<uint8_t> bytes;
            if (!readFile(path, bytes)) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            std::fprintf(stderr, "Running %s (%zu bytes)\n", path.c_str(), bytes.size());
            runOne(bytes);
        }
        return 0;
    }

    std::fprintf(stderr, "Seeded random driver: -seed=%llu, %zu seed inputs, -max_len=%zu\n",
                 static_cast<unsigned long long>(seed), seeds.size(), maxLength);
    for (const std::vector<uint8_t> &input : seeds)
        runOne(input);

    Mutator mutator(seed, maxLength);
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    while (runs < 0 || done < runs) {
        if (maxSeconds >= 0 && (done & 63) == 0
            && std::chrono::steady_clock::now() - start >= std::chrono::seconds(maxSeconds)) {
            break;
        }
        runOne(mutator.next(seeds));
        ++done;
    }
    std::fprintf(stderr, "Done: %lld inputs in %lld s, no finding (-seed=%llu)\n", done,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::steady_clock::now() - start).count()),
                 static_cast<unsigned long long>(seed));
    return 0;
}
