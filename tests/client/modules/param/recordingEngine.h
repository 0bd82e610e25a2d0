// An engine connection that records every request it is given and answers
// them from a script: a dictionary list is refused while entries of chosen
// paths are in it, dictionary kinds and descriptions come from tables; and a
// window holding such a connection.
#pragma once

#include "dataDocParam.h"
#include "libs/engineAccess/engineAccess.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct RecordedRequest {
    int type;
    std::string text;                  // request 7: the mode text
    std::vector<std::string> rule;     // request 8: the four texts
    CengineAccessDataDictList list;    // request 20: the list sent
};

class RecordingEngine : public CengineAccessBase {
public:
    BOOL Request(int type, CengineAccessParam* param) override
    {
        RecordedRequest r{type, {}, {}, {}};
        if (type == eRequestTypeSetAttributeMode)
            r.text = param->GetAttributeModeText();
        if (type == eRequestTypeSetTranSpec) {
            r.rule.resize(4);
            param->GetAttributeModeTranSpec(&r.rule[0], &r.rule[1], &r.rule[2], &r.rule[3]);
        }
        if (type == eRequestTypeSetDictList && param->GetDictList())
            r.list = *param->GetDictList();
        requests.push_back(r);
        if (type == eRequestTypeSetDictList && r.list.GetCount() > 1) {
            if (fixedCode) {
                m_resultCode = fixedCode;
                return FALSE;
            }
            // As the server numbers them: the records of the list it gets, which
            // leaves out the entries of kinds it takes no record of.
            for (int i = 0, record = 0; i < r.list.GetCount(); ++i) {
                const CengineAccessDataDict* d = r.list.GetAt(i);
                CengineAccessDataDictList one;
                one.Add(*d);
                if (one.ToServerList(0).empty())
                    continue;
                const auto it = failing.find(d->GetPathName().str() + "#" + std::to_string(d->GetKind()));
                if (it != failing.end() || failingPaths.count(d->GetPathName().str())) {
                    m_resultCode = -4020 - record;
                    return FALSE;
                }
                ++record;
            }
        }
        if (type == eRequestTypeGetDictKind) {
            const auto it = kinds.find(param->GetDictionaryData().GetPathName().str());
            if (it == kinds.end())
                return FALSE;
            CengineAccessDataDict d = param->GetDictionaryData();
            d.SetKind(it->second);
            param->SetDictionaryData(d);
        }
        if (type == eRequestTypeGetDictDesc) {
            CengineAccessDataDict d = param->GetDictionaryData();
            const auto it = names.find(d.GetPathName().str());
            d.SetDictName(it == names.end() ? "" : it->second.c_str());
            param->SetDictionaryData(d);
        }
        if (type == eRequestTypeSetDictDesc) {
            if (refuseDescriptions)
                return FALSE;
            names[param->GetDictionaryData().GetPathName().str()] = param->GetDictionaryData().GetDictName().str();
        }
        return TRUE;
    }
    int GetEngineType() const override { return ENGINE_TYPE_SINGLE; }

    std::vector<RecordedRequest> of(int type) const
    {
        std::vector<RecordedRequest> out;
        for (const auto& r : requests)
            if (r.type == type)
                out.push_back(r);
        return out;
    }

    std::vector<RecordedRequest> requests;
    std::set<std::string> failing;       // "path#kind" refused while in a list
    std::set<std::string> failingPaths;  // paths refused with any kind
    int fixedCode = 0;                   // every list refused with this code
    bool refuseDescriptions = false;     // request 29 fails
    std::map<std::string, int> kinds;    // request 28
    std::map<std::string, std::string> names;  // request 30
};

// A window that holds an engine connection of its own.
class EngineFrame : public CdataDocFrame {
public:
    explicit EngineFrame(CengineAccessBase* engine) : m_engine(engine) {}
    CWnd* GetFrameWnd() override { return nullptr; }
    CengineAccessBase* GetEngineAccess() override { return m_engine; }
    CengineAccessManageDictID* GetDictIDManager() override { return &m_ids; }
    BOOL HasDefwordMgr() override { return FALSE; }
    BOOL IsDefwordEnabled() override { return FALSE; }
    BOOL SetDefwordsToEngine() override { return TRUE; }

private:
    CengineAccessBase* m_engine;
    CengineAccessManageDictID m_ids;
};
