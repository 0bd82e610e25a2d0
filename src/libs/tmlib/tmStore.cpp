// SQLite databases of the translation memory; every statement binds its values.
#include "tmStore.h"

#include "tmText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tmlib {
namespace {

// The epoch of the search running on this thread; registrations and other
// work outside a search are never interrupted.
thread_local unsigned t_epoch = 0;
thread_local bool t_searching = false;

struct Searching {
    explicit Searching(unsigned epoch)
    {
        t_epoch = epoch;
        t_searching = true;
    }
    ~Searching() { t_searching = false; }
};

// Kept apart: a bulk registration drops it and puts it back in its transaction.
#define QUILLON_TM_INDEX_TRIGGER                                                                                   \
    "CREATE TRIGGER IF NOT EXISTS units_ai AFTER INSERT ON units BEGIN"                                            \
    " INSERT INTO units_fts(rowid, src) VALUES (new.id, new.src); END;"
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS units(id INTEGER PRIMARY KEY, src TEXT NOT NULL, trn TEXT NOT NULL,"
    " flag INTEGER NOT NULL DEFAULT 0, pkey TEXT, created TEXT DEFAULT CURRENT_TIMESTAMP, UNIQUE(src, trn));"
    "CREATE INDEX IF NOT EXISTS units_pkey ON units(pkey) WHERE pkey IS NOT NULL;"
    "CREATE VIRTUAL TABLE IF NOT EXISTS units_fts USING fts5(src, content='units', content_rowid='id',"
    " tokenize='quillon', detail=none, columnsize=0);"
    QUILLON_TM_INDEX_TRIGGER
    "CREATE TRIGGER IF NOT EXISTS units_ad AFTER DELETE ON units BEGIN"
    " INSERT INTO units_fts(units_fts, rowid, src) VALUES ('delete', old.id, old.src); END;"
    "CREATE VIRTUAL TABLE IF NOT EXISTS units_vocab USING fts5vocab(units_fts, 'row');"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);";

// From this many units a registration fills the fuzzy index in one
// statement after the units, which cuts the time of a large import to a
// third: measured (tm_bench, BM_Register of 1,000,000 units, load 60 on 15
// cores) 36 s against 121 s with the index filled unit by unit.
constexpr size_t kBulkUnits = 256;

// Index terms of the query looked up one by one, rarest first: their posting
// lists are short, and the units sharing most of them are the candidates.
constexpr int kRareTerms = 8;
// The page cache of a bulk registration, for the unique index of a large memory.
constexpr const char* kBulkCache = "PRAGMA cache_size = -262144";
constexpr const char* kCache = "PRAGMA cache_size = -65536";
// Term counts remembered per database before the memory starts afresh.
constexpr size_t kCountsKept = 200000;

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    // A statement the database keeps prepared: given back reset at the end.
    explicit Statement(sqlite3_stmt* kept) : m_stmt(kept), m_kept(true) {}
    ~Statement()
    {
        if (!m_kept) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    Statement& bind(int i, const std::string& text)
    {
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, int value)
    {
        sqlite3_bind_int(m_stmt, i, value);
        return *this;
    }
    Statement& bind64(int i, long long value)
    {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    Statement& bindNull(int i)
    {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    void reset() { sqlite3_reset(m_stmt); }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    std::string text(int col)
    {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, sqlite3_column_bytes(m_stmt, col)) : std::string();
    }
    int integer(int col) { return sqlite3_column_int(m_stmt, col); }
    long long integer64(int col) { return sqlite3_column_int64(m_stmt, col); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_kept = false;
};

// The index's tokenizer "quillon": pairs of words and of Japanese characters
// as scanIndexTerms gives them. It holds no state.
char g_tokenizer;

int tokenizerCreate(void*, const char**, int, Fts5Tokenizer** out)
{
    *out = reinterpret_cast<Fts5Tokenizer*>(&g_tokenizer);
    return SQLITE_OK;
}

void tokenizerDelete(Fts5Tokenizer*) {}

int tokenizerRun(Fts5Tokenizer*, void* context, int flags, const char* text, int size,
                 int (*token)(void*, int, const char*, int, int, int))
{
    int rc = SQLITE_OK;
    // Stored texts keep every other pair; a query looks for all of its own.
    const bool stored = (flags & FTS5_TOKENIZE_DOCUMENT) != 0;
    scanIndexTerms(std::string_view(text, size > 0 ? size : 0), stored, [&](std::string_view term, int start, int end) {
        rc = token(context, 0, term.data(), static_cast<int>(term.size()), start, end);
        return rc == SQLITE_OK;
    });
    return rc;
}

// Every connection needs the tokenizer before it touches the index.
bool registerTokenizer(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    static fts5_tokenizer tokenizer{tokenizerCreate, tokenizerDelete, tokenizerRun};
    return api && api->xCreateTokenizer(api, "quillon", nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

// A read transaction for the scope when none is open; a stopped search
// leaves by an exception and still ends it.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db)
        : m_db(sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK ? db
                                                                                                            : nullptr)
    {
    }
    ~ReadTransaction()
    {
        if (m_db)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_db;
};

// Units of a statement selecting src, trn, flag, pkey.
// With `newestFirst` the statement's fifth column is the unit's id, and the
// rows are put newest first here.
std::vector<Unit> readUnits(Statement& st, bool newestFirst = false)
{
    std::vector<Unit> out;
    std::vector<std::pair<long long, size_t>> order;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (newestFirst)
            order.emplace_back(st.integer64(4), out.size());
        out.push_back({st.text(0), st.text(1), st.integer(2), !st.text(3).empty()});
    }
    if (rc == SQLITE_INTERRUPT)
        throw Stopped{};
    if (rc != SQLITE_DONE)
        throw ReadFailed{rc};
    if (!newestFirst || out.size() < 2)
        return out;
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Unit> sorted;
    sorted.reserve(out.size());
    for (const auto& [id, at] : order)
        sorted.push_back(std::move(out[at]));
    return sorted;
}

std::vector<std::string> numbers(const std::string& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

namespace {

// A file that is there but cannot be a whole SQLite database: not one at all,
// or shorter than its header says (a copy cut short).
bool cutShortOrForeign(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char h[100] = {};
    const size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (got < sizeof h || std::memcmp(h, "SQLite format 3", 16) != 0)
        return true;
    // Bytes 16-17 the page size (1 meaning 65536), 28-31 the page count.
    unsigned long pageSize = (h[16] << 8) | h[17];
    if (pageSize == 1)
        pageSize = 65536;
    const unsigned long long pages =
        (static_cast<unsigned long long>(h[28]) << 24) | (h[29] << 16) | (h[30] << 8) | h[31];
    return pages > 0 && pageSize * pages > size;
}

}  // namespace

bool Database::open()
{
    if (m_db)
        return true;
    m_damaged = false;
    if (cutShortOrForeign(m_path)) {
        m_damaged = true;
        return false;
    }
    if (!m_readOnly) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    }
    int flags = m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(m_path.c_str(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // A larger page cache keeps the index of a big memory in memory.
    sqlite3_exec(m_db, kCache, nullptr, nullptr, nullptr);
    // A rollback journal, not WAL: closing leaves one self-contained file that
    // another process may copy or replace.
    if (!registerTokenizer(m_db))  {
        close();
        return false;
    }
    if (!m_readOnly && sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(m_db) & 0xFF;
        m_damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
        close();
        return false;
    }
    // Memories made before the pair index keep their trigram index.
    Statement index(m_db, "SELECT sql FROM sqlite_master WHERE name = 'units_fts'");
    m_trigramIndex = index && index.step() == SQLITE_ROW && index.text(0).find("trigram") != std::string::npos;
    return true;
}

void Database::close()
{
    for (auto& [sql, stmt] : m_kept)
        sqlite3_finalize(stmt);
    m_kept.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_counts.clear();
}

int Database::add(const Unit& unit)
{
    std::vector<Unit> one{unit};
    int added = addMany(one);
    return added < 0 ? -1 : added == 1 ? 0 : 1;
}

int Database::addMany(const std::vector<Unit>& units)
{
    if (m_readOnly || !m_db)
        return -1;
    // One statement for the whole batch, inside one transaction.
    bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own && !begin())
        return -1;
    // New rows take ids past the largest one, so they alone are indexed afterwards.
    bool bulk = own && units.size() >= kBulkUnits;
    long long last = 0, before = 0;
    if (bulk) {
        Statement top(m_db, "SELECT ifnull(max(id), 0), count(*) FROM units");
        bulk = top.step() == SQLITE_ROW &&
               sqlite3_exec(m_db, "DROP TRIGGER units_ai", nullptr, nullptr, nullptr) == SQLITE_OK;
        last = top.integer64(0);
        before = top.integer64(1);
        sqlite3_exec(m_db, kBulkCache, nullptr, nullptr, nullptr);
    }
    // When the new rows are most of the index it is written in one piece,
    // without the merges along the way, and merged once at the end.
    const bool rewrite = bulk && static_cast<long long>(units.size()) >= before &&
                         sqlite3_exec(m_db, "INSERT INTO units_fts(units_fts, rank) VALUES('automerge', 0)", nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
    Statement st(m_db, "INSERT OR IGNORE INTO units(src, trn, flag, pkey) VALUES (?1, ?2, ?3, ?4)");
    int added = 0;
    for (const auto& unit : units) {
        st.reset();
        st.bind(1, unit.source).bind(2, unit.translation).bind(3, unit.flag);
        if (unit.pattern)
            st.bind(4, patternKey(unit.source));
        else
            st.bindNull(4);
        if (st.step() != SQLITE_DONE) {
            added = -1;
            break;
        }
        added += sqlite3_changes(m_db) > 0;
    }
    if (bulk && added >= 0) {
        Statement fill(m_db, "INSERT INTO units_fts(rowid, src) SELECT id, src FROM units WHERE id > ?1");
        fill.bind64(1, last);
        if (fill.step() != SQLITE_DONE ||
            sqlite3_exec(m_db, QUILLON_TM_INDEX_TRIGGER, nullptr, nullptr, nullptr) != SQLITE_OK)
            added = -1;
        if (rewrite && added >= 0 &&
            sqlite3_exec(m_db,
                         "INSERT INTO units_fts(units_fts) VALUES('optimize');"
                         "INSERT INTO units_fts(units_fts, rank) VALUES('automerge', 4);",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            added = -1;
        sqlite3_exec(m_db, kCache, nullptr, nullptr, nullptr);
    }
    if (own) {
        if (added < 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        else if (!commit())
            added = -1;
    }
    return added;
}

int Database::remove(const std::string& source, const std::string& translation)
{
    if (m_readOnly || !m_db)
        return -1;
    Statement st(m_db, "DELETE FROM units WHERE src = ?1 AND trn = ?2");
    st.bind(1, source).bind(2, translation);
    return st.step() == SQLITE_DONE ? sqlite3_changes(m_db) : -1;
}

std::vector<Unit> Database::select(const char* sql, const std::string& key, bool newestFirst)
{
    // Each sentence of a translation run looks itself up: the statement is
    // compiled once per connection, not once per sentence.
    sqlite3_stmt*& kept = m_kept[sql];
    if (!kept && m_db)
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr);
    Statement st(kept);
    if (!st)
        return {};
    st.bind(1, key);
    return readUnits(st, newestFirst);
}

std::vector<Unit> Database::exact(const std::string& source)
{
    // The unique index gives a source's units by translation; ordered by id in
    // the statement, every look-up of a run would build a temporary b-tree to
    // sort its few rows (mostly none).
    return select("SELECT src, trn, flag, pkey, id FROM units WHERE src = ?1", source, true);
}

std::vector<Unit> Database::byPattern(const std::string& key)
{
    return select("SELECT src, trn, flag, pkey FROM units WHERE pkey = ?1 ORDER BY id DESC LIMIT 8", key);
}

std::vector<std::string> Database::rareTerms(const std::vector<std::string>& grams)
{
    // Counting a term walks its whole posting list, so counts are kept
    // until this connection or another one changes the database.
    Statement version(m_db, "PRAGMA data_version");
    if (!version || version.step() != SQLITE_ROW)
        return {};
    auto seen = std::make_pair(version.integer64(0), static_cast<long long>(sqlite3_total_changes64(m_db)));
    if (seen != m_countsSeen || m_counts.size() > kCountsKept) {
        m_counts.clear();
        m_countsSeen = seen;
    }
    std::vector<std::pair<int, std::string>> counted;
    Statement st(m_db, "SELECT doc FROM units_vocab WHERE term = ?1");
    if (!st)
        return {};
    for (const auto& g : grams) {
        auto known = m_counts.find(g);
        if (known == m_counts.end()) {
            st.reset();
            st.bind(1, g);
            int rc = st.step();
            if (rc == SQLITE_INTERRUPT)
                throw Stopped{};
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                throw ReadFailed{rc};
            known = m_counts.emplace(g, rc == SQLITE_ROW ? st.integer(0) : 0).first;
        }
        if (known->second > 0)
            counted.emplace_back(known->second, g);
    }
    std::sort(counted.begin(), counted.end());
    std::vector<std::string> out;
    for (size_t i = 0; i < counted.size() && i < kRareTerms; ++i)
        out.push_back(counted[i].second);
    return out;
}

std::vector<Match> Database::fuzzy(const std::string& query, int threshold, int candidates)
{
    if (!m_db)
        return {};
    // One read transaction for the many small statements: the file is
    // locked and checked once, not once per term.
    ReadTransaction reading(m_db);
    std::vector<std::string> rare = rareTerms(m_trigramIndex ? trigrams(query) : indexTerms(query));
    if (rare.empty())
        return {};
    std::string sql = "SELECT u.src, u.trn, u.flag, u.pkey FROM units u JOIN (SELECT rowid AS id, count(*) AS hits FROM (";
    for (size_t i = 0; i < rare.size(); ++i)
        sql += (i ? " UNION ALL " : "") + std::string("SELECT rowid FROM units_fts WHERE units_fts MATCH ?") +
               std::to_string(i + 1);
    sql += ") GROUP BY rowid ORDER BY hits DESC LIMIT ?" + std::to_string(rare.size() + 1) + ") c ON u.id = c.id";
    Statement st(m_db, sql.c_str());
    if (!st)
        return {};
    for (size_t i = 0; i < rare.size(); ++i)
        st.bind(static_cast<int>(i + 1), ftsPhrase(rare[i]));
    st.bind(static_cast<int>(rare.size() + 1), candidates);
    FuzzyQuery scorer(query);
    std::vector<Match> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        Unit u{st.text(0), st.text(1), st.integer(2), !st.text(3).empty()};
        int score = scorer.score(u.source, threshold);
        if (score >= 0 && score >= threshold)
            out.push_back({std::move(u), score});
    }
    if (rc == SQLITE_INTERRUPT)
        throw Stopped{};
    if (rc != SQLITE_DONE)
        throw ReadFailed{rc};
    return out;
}

std::vector<Unit> Database::keyword(const std::string& word, int limit)
{
    // instr() finds a keyword anywhere, also inside an index term, without LIKE's wildcards.
    Statement st(m_db, "SELECT src, trn, flag, pkey FROM units WHERE instr(lower(src), lower(?1)) > 0"
                       " OR instr(trn, ?1) > 0 ORDER BY id DESC LIMIT ?2");
    if (!st)
        return {};
    st.bind(1, word).bind(2, limit);
    return readUnits(st);
}

std::vector<Unit> Database::all()
{
    Statement st(m_db, "SELECT src, trn, flag, pkey FROM units ORDER BY id");
    return st ? readUnits(st) : std::vector<Unit>{};
}

std::string Database::meta(const char* key)
{
    Statement st(m_db, "SELECT value FROM meta WHERE key = ?1");
    if (!st)
        return {};
    st.bind(1, std::string(key));
    return st.step() == SQLITE_ROW ? st.text(0) : std::string();
}

bool Database::setMeta(const char* key, const std::string& value)
{
    Statement st(m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES (?1, ?2)");
    if (!st)
        return false;
    st.bind(1, std::string(key)).bind(2, value);
    return st.step() == SQLITE_DONE;
}

bool Database::begin() { return m_db && sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK; }
bool Database::commit() { return m_db && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string patternKey(const std::string& source)
{
    std::string out;
    for (size_t i = 0; i < source.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(source[i]))) {
            out += '\x01';
            while (i + 1 < source.size() && std::isdigit(static_cast<unsigned char>(source[i + 1])))
                ++i;
        } else {
            out += source[i];
        }
    }
    return out;
}

std::string substituteNumbers(const std::string& translation, const std::string& from, const std::string& to)
{
    auto a = numbers(from);
    auto b = numbers(to);
    if (a.size() != b.size() || a.empty())
        return {};
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < translation.size();) {
        if (!std::isdigit(static_cast<unsigned char>(translation[i]))) {
            out += translation[i++];
            continue;
        }
        size_t j = i;
        while (j < translation.size() && std::isdigit(static_cast<unsigned char>(translation[j])))
            ++j;
        std::string n = translation.substr(i, j - i);
        // Numbers of the translation are taken in the order of the source.
        auto it = std::find(a.begin() + std::min(next, a.size()), a.end(), n);
        if (it == a.end())
            it = std::find(a.begin(), a.end(), n);
        if (it == a.end())
            return {};
        size_t k = it - a.begin();
        out += b[k];
        next = k + 1;
        i = j;
    }
    return out;
}

bool Store::open()
{
    std::lock_guard lock(m_mutex);
    m_dbs.clear();
    bool ok = true;
    m_setAside.clear();
    if (!m_writablePath.empty()) {
        m_dbs.push_back(std::make_unique<Database>(m_writablePath, false));
        ok = m_dbs.back()->open();
        // A damaged memory keeps the program from its work: it is moved aside
        // under a name that says so, nothing deleted, and a new one begins.
        if (!ok && m_dbs.back()->isDamaged()) {
            std::string aside = m_writablePath + ".damaged";
            std::error_code ec;
            for (int n = 2; std::filesystem::exists(aside, ec); ++n)
                aside = m_writablePath + ".damaged" + std::to_string(n);
            std::filesystem::rename(m_writablePath, aside, ec);
            // A journal left beside it belongs to the damaged file, never to the new one.
            if (!ec && std::filesystem::exists(m_writablePath + "-journal"))
                std::filesystem::rename(m_writablePath + "-journal", aside + "-journal", ec);
            if (!ec) {
                m_setAside = aside;
                ok = m_dbs.back()->open();
            }
        }
    }
    for (const auto& p : m_readOnlyPaths) {
        m_dbs.push_back(std::make_unique<Database>(p, true));
        m_dbs.back()->open();
    }
    for (auto& db : m_dbs)
        watch(*db);
    return ok;
}

void Store::watch(Database& db)
{
    if (!db.handle())
        return;
    sqlite3_progress_handler(
        db.handle(), 1000,
        [](void* p) -> int { return t_searching && static_cast<Store*>(p)->m_epoch.load() != t_epoch ? 1 : 0; }, this);
}

void Store::closeAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& db : m_dbs)
        db->close();
}

bool Store::reopenAll()
{
    std::lock_guard lock(m_mutex);
    bool ok = true;
    for (auto& db : m_dbs) {
        if (!db->open())
            ok = false;
        watch(*db);
    }
    return ok;
}

void Store::closeWritable()
{
    std::lock_guard lock(m_mutex);
    if (auto* db = writable())
        db->close();
}

bool Store::reopenWritable()
{
    std::lock_guard lock(m_mutex);
    auto* db = writable();
    if (!db || !db->open())
        return false;
    watch(*db);
    return true;
}

bool Store::closeAt(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto* db = find(path);
    if (db)
        db->close();
    return db != nullptr;
}

bool Store::reopenAt(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto* db = find(path);
    if (!db || !db->open())
        return false;
    watch(*db);
    return true;
}

Database* Store::writable()
{
    for (auto& db : m_dbs)
        if (!db->readOnly())
            return db.get();
    return nullptr;
}

Database* Store::find(const std::string& path)
{
    for (auto& db : m_dbs)
        if (db->path() == path)
            return db.get();
    return nullptr;
}

unsigned Store::beginSearch()
{
    return m_epoch.load();
}

void Store::stop()
{
    ++m_epoch;
}

void Store::checkStop(unsigned epoch) const
{
    if (m_epoch.load() != epoch)
        throw Stopped{};
}

int Store::add(const Unit& unit)
{
    std::lock_guard lock(m_mutex);
    auto* db = writable();
    return db && db->isOpen() ? db->add(unit) : -1;
}

int Store::remove(const std::string& source, const std::string& translation)
{
    std::lock_guard lock(m_mutex);
    auto* db = writable();
    return db && db->isOpen() ? db->remove(source, translation) : -1;
}

std::vector<Unit> Store::exact(const std::string& source, unsigned epoch)
{
    return fromEach(epoch, [&](Database& db) { return db.exact(source); });
}

bool Store::patternHit(const std::string& source, Unit& hit, unsigned epoch)
{
    std::lock_guard lock(m_mutex);
    Searching searching(epoch);
    std::string key = patternKey(source);
    if (key == source)
        return false;
    for (auto& db : m_dbs) {
        if (!db->isOpen())
            continue;
        for (auto& u : db->byPattern(key)) {
            std::string t = substituteNumbers(u.translation, u.source, source);
            if (!t.empty()) {
                hit = {source, t, u.flag, true};
                return true;
            }
        }
    }
    return false;
}

std::vector<Match> Store::fuzzy(const std::string& query, int threshold, int candidates, unsigned epoch)
{
    std::lock_guard lock(m_mutex);
    Searching searching(epoch);
    checkStop(epoch);
    std::vector<Match> out;
    for (auto& db : m_dbs) {
        if (!db->isOpen())
            continue;
        for (auto& m : db->fuzzy(query, threshold, candidates))
            out.push_back(std::move(m));
        checkStop(epoch);
    }
    std::stable_sort(out.begin(), out.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
    return out;
}

std::vector<Unit> Store::keyword(const std::string& word, int limit, unsigned epoch)
{
    return fromEach(epoch, [&](Database& db) { return db.keyword(word, limit); });
}

std::vector<Unit> Store::fromEach(unsigned epoch, const std::function<std::vector<Unit>(Database&)>& get)
{
    std::lock_guard lock(m_mutex);
    Searching searching(epoch);
    checkStop(epoch);
    std::vector<Unit> out;
    for (auto& db : m_dbs)
        if (db->isOpen())
            for (auto& u : get(*db))
                out.push_back(std::move(u));
    return out;
}

}  // namespace tmlib
