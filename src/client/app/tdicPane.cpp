// The dictionary pane of the main frame.
#include "tdicPane.h"

#include "dataDocParam.h"
#include "activeDicts.h"
#include "egShared.h"
#include "edictIndex.h"
#include "userDict.h"
#include "platform/codepage.h"
#include "platform/literal.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <utility>

namespace {
QString fromCp932(const std::string& text) { return QString::fromStdString(platform::cp932ToUtf8(text)); }

// Capitals made small as the dictionaries key their words: a trail byte of a
// double-byte character stays as it is, even where it looks like a capital.
std::string lower(const std::string& s) { return ejeg::lowerAscii(s); }

// The word as the dictionaries key it: no blanks around it.
std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    const size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
}  // namespace

CtdicPaneSubWnd::CtdicPaneSubWnd() = default;
CtdicPaneSubWnd::~CtdicPaneSubWnd()
{
    if (CcmdTdicSink::Get() == this)
        CcmdTdicSink::Set(nullptr);
}

void CtdicPaneSubWnd::Attach()
{
    m_pList = new QTreeWidget;
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels({QString::fromUtf8("辞書"), QString::fromUtf8("見出し語"), QString::fromUtf8("訳語")});
    m_pList->setRootIsDecorated(false);
    m_pList->header()->setStretchLastSection(true);
    SetContents(m_pList);
    CcmdTdicSink::Set(this);
}

void CtdicPaneSubWnd::SetupTdicPane(int direction, int kind, const DdataDocParamDictInfo* dicts)
{
    m_nDirection = direction;
    m_nKind = kind;
    m_userDicts.clear();
    if (!dicts)
        return;
    const CengineAccessDataDictList& list = dicts->m_dictList;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CengineAccessDataDict* d = list.GetAt(i);
        // The lists name a user dictionary without the extension of its
        // direction's files, as the engine is handed it.
        if (d->GetKind() == DICTKIND_USER || d->GetKind() == DICTKIND_USER_READONLY || d->GetKind() == DICTKIND_FIELD)
            m_userDicts.emplace_back(d->GetFileName(kind), d->GetDictName().GetString());
    }
}

std::vector<CtdicPaneSubWnd::Row> CtdicPaneSubWnd::lookUp(const std::string& word)
{
    std::vector<Row> rows;
    // A user dictionary is keyed by the document's source language: a word
    // of the other language is found among the translations.
    const bool byHeadword = m_nDirection == m_nKind;
    const std::string key = m_nDirection == 0 ? lower(word) : word;
    for (const auto& [path, name] : m_userDicts) {
        ejeg::UserDict dict;
        ejeg::UserDictError error;
        const std::string osPath = ejeg::dictOsPath(path.c_str(), path.size());
        if (ejeg::readUserDict(osPath, &dict, &error) != ejeg::UserDictRead::Ok)
            continue;
        if (byHeadword) {
            for (const ejeg::Candidate& c : dict.lookup(lower(word)))
                rows.push_back({name, word, c.text});
        } else {
            for (const ejeg::UserDictEntry& e : dict.entries())
                if ((m_nDirection == 0 ? lower(e.translation) : e.translation) == key)
                    rows.push_back({name, word, e.headword});
        }
    }
    if (!std::exchange(m_bBasicTried, true)) {
        m_pBasic = std::make_unique<ejeg::EdictIndex>();
        if (!ejeg::loadEdict(*m_pBasic))
            m_pBasic.reset();
    }
    if (m_pBasic) {
        const std::string basic = platform::utf8ToCp932("基本辞書");
        const auto found = m_nDirection == 0 ? m_pBasic->lookupEnglish(key, 50) : m_pBasic->lookupJapaneseSenses(key, 50);
        for (const ejeg::Candidate& c : found)
            rows.push_back({basic, word, c.text});
    }
    return rows;
}

int CtdicPaneSubWnd::Lookup(const char* word)
{
    if (!m_pList)
        return 0;
    const std::string w = trimmed(word ? word : "");
    m_pList->clear();
    if (w.empty())
        return 0;
    const std::vector<Row> rows = lookUp(w);
    for (const Row& r : rows)
        m_pList->addTopLevelItem(new QTreeWidgetItem({fromCp932(r.dict), fromCp932(r.headword), fromCp932(r.translation)}));
    if (rows.empty())
        m_pList->addTopLevelItem(new QTreeWidgetItem(
            {QString(), fromCp932(w), QString::fromUtf8("辞書に見つかりません")}));
    return int(rows.size());
}

std::vector<CString> CtdicPaneSubWnd::Rows() const
{
    std::vector<CString> rows;
    if (!m_pList)
        return rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        rows.emplace_back(
            platform::utf8ToCp932((item->text(0) + '\t' + item->text(1) + '\t' + item->text(2)).toStdString()).c_str());
    }
    return rows;
}
