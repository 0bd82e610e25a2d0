// The pre- and post-processing filters of a translation direction. The
// "data" folder of the direction's system folder holds the filter list
// "orvik_filter.lst":
//   # a comment
//   pre  NAME     a step of PreProcess
//   post NAME     a step of PostProcess
// NAME is a sed script file in the list's folder; the steps of a kind run in
// the list's order, each on the previous one's output.
#pragma once

#include <string>
#include <vector>

namespace Maravel {

class OrvikManager {
public:
    // dataFolder: the direction's system folder ("ej\" or "je\").
    explicit OrvikManager(const char* dataFolder);
    virtual ~OrvikManager();

    // Reads the filter list: options empty for "orvik_filter.lst", else the
    // name of another list in the "data" folder. False when the list cannot
    // be read or names a script that is not there.
    bool Init(const char* options);
    // The tag catalogue of the tagged formats. Our steps edit text line by
    // line and read no catalogue; it is kept for GetCatalogFile.
    void SetCatalogFile(const char* path) { m_catalog = path ? path : ""; }
    const std::string& GetCatalogFile() const { return m_catalog; }
    // Source to destination through the pre steps; a list without such
    // steps copies the file. False, with the destination left as it was,
    // when a step fails.
    bool PreProcess(const char* source, const char* destination);
    // The same through the post steps; seconds: the longest each step may run.
    bool PostProcess(const char* source, const char* destination, int seconds);
    // Why the last call failed (CP932).
    const std::string& GetErrorText() const { return m_error; }

private:
    bool run(const std::vector<std::string>& steps, const char* source, const char* destination, int seconds);

    std::string m_folder;
    std::string m_catalog;
    std::string m_error;
    std::vector<std::string> m_pre, m_post;
    bool m_ready = false;
};

// The two directions differ only in the data folder they are given.
class OrvikManagerEJ : public OrvikManager {
public:
    using OrvikManager::OrvikManager;
};

class OrvikManagerJE : public OrvikManager {
public:
    using OrvikManager::OrvikManager;
};

}  // namespace Maravel
