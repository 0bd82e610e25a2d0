// The databases of the translation memory: one SQLite file each, a writable
// user database and any number of read-only ones, searched together.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tmlib {

// One translation unit; texts are UTF-8 inside the library.
struct Unit {
    std::string source;
    std::string translation;
    int flag = 0;
    bool pattern = false;
};

struct Match {
    Unit unit;
    int score = 0;
};

// Raised to the caller as a stopped search.
struct Stopped {};
// A database could not be read to the end (damaged file, I/O error): the
// results so far are not all there is.
struct ReadFailed {
    int code;
};

class Database {
public:
    Database(std::string path, bool readOnly) : m_path(std::move(path)), m_readOnly(readOnly) {}
    ~Database() { close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open();
    // The file exists but is no database of ours or is cut short (as opened last).
    bool isDamaged() const { return m_damaged; }
    // Releases the file completely, so another process may replace it.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    sqlite3* handle() const { return m_db; }

    // 0 added, 1 already there, -1 failed.
    int add(const Unit& unit);
    // The number of units added, or -1 (then none is).
    int addMany(const std::vector<Unit>& units);
    int remove(const std::string& source, const std::string& translation);
    std::vector<Unit> exact(const std::string& source);
    std::vector<Unit> byPattern(const std::string& key);
    std::vector<Match> fuzzy(const std::string& query, int threshold, int candidates);
    std::vector<Unit> keyword(const std::string& word, int limit);
    std::vector<Unit> all();
    std::string meta(const char* key);
    bool setMeta(const char* key, const std::string& value);
    bool begin();
    // The given index terms that occur in the database, fewest units first.
    std::vector<std::string> rareTerms(const std::vector<std::string>& grams);
    bool commit();

private:
    // The units a statement with one bound text selects; newest first by the
    // id in its fifth column when asked.
    std::vector<Unit> select(const char* sql, const std::string& key, bool newestFirst = false);
    std::string m_path;
    bool m_readOnly;
    bool m_damaged = false;
    sqlite3* m_db = nullptr;
    // The index holds trigrams (a memory made before the pair index), not index terms.
    bool m_trigramIndex = false;
    // Units per index term, valid while (data_version, total changes) stays m_countsSeen.
    std::unordered_map<std::string, int> m_counts;
    std::pair<long long, long long> m_countsSeen{-1, -1};
    // Look-up statements prepared once, by their text (select's literals).
    std::unordered_map<const char*, sqlite3_stmt*> m_kept;
};

// Number runs of a source replaced by one marker: sentences that differ only
// in their numbers share the key.
std::string patternKey(const std::string& source);
// The translation with the numbers of `from` replaced by those of `to`, in
// order; empty when the numbers do not line up.
std::string substituteNumbers(const std::string& translation, const std::string& from, const std::string& to);

class Store {
public:
    void setWritablePath(const std::string& path) { m_writablePath = path; }
    const std::string& writablePath() const { return m_writablePath; }
    void setReadOnlyPaths(const std::vector<std::string>& paths) { m_readOnlyPaths = paths; }
    const std::vector<std::string>& readOnlyPaths() const { return m_readOnlyPaths; }
    bool open();
    // The damaged writable database set aside by the last open (its new
    // name), with a new empty one in its place; empty when none was.
    const std::string& setAside() const { return m_setAside; }
    void closeAll();
    bool reopenAll();
    void closeWritable();
    bool reopenWritable();
    bool closeAt(const std::string& path);
    bool reopenAt(const std::string& path);
    Database* writable();
    Database* find(const std::string& path);

    // Searches take the stop epoch at their start; TMStop moves it on, and a
    // search whose epoch has moved ends as Stopped, also inside SQLite.
    unsigned beginSearch();
    void stop();
    void checkStop(unsigned epoch) const;
    std::atomic<unsigned>& epoch() { return m_epoch; }

    int add(const Unit& unit);
    int remove(const std::string& source, const std::string& translation);
    // Exact hits first (kind 1), then a pattern hit with the numbers carried over.
    std::vector<Unit> exact(const std::string& source, unsigned epoch);
    bool patternHit(const std::string& source, Unit& hit, unsigned epoch);
    std::vector<Match> fuzzy(const std::string& query, int threshold, int candidates, unsigned epoch);
    std::vector<Unit> keyword(const std::string& word, int limit, unsigned epoch);
    std::recursive_mutex& mutex() { return m_mutex; }

private:
    void watch(Database& db);
    // The units each open database gives, in order, as one search.
    std::vector<Unit> fromEach(unsigned epoch, const std::function<std::vector<Unit>(Database&)>& get);
    std::string m_writablePath;
    std::string m_setAside;
    std::vector<std::string> m_readOnlyPaths;
    std::vector<std::unique_ptr<Database>> m_dbs;
    std::atomic<unsigned> m_epoch{0};
    std::recursive_mutex m_mutex;
};

}  // namespace tmlib
