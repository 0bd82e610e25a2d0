// TMX 1.4 and tab-separated import and export on Qt's XML stream classes.
#include "tmExchange.h"

#include "tmText.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tmlib {
namespace {

// Compares only the primary subtag, ignoring case, so "en-US" matches "EN" but not "ja". Two empty
// codes also match.
bool sameLanguage(const QString& a, const QString& b)
{
    return a.section('-', 0, 0).compare(b.section('-', 0, 0), Qt::CaseInsensitive) == 0;
}

// The text of a <seg>, leaving out the content of inline native codes.
QString readSeg(QXmlStreamReader& xml)
{
    // Expects the reader on the <seg> start tag and leaves it on the matching end tag, so the
    // caller's loop goes on from there. On malformed XML the loop ends early with partial text,
    // and readTmx reports the error.
    QString text;
    // A depth rather than a flag, because native codes can nest: text counts again only once the
    // outermost one has closed.
    int skip = 0;
    while (!xml.atEnd()) {
        auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto n = xml.name();
            if (n == u"bpt" || n == u"ept" || n == u"it" || n == u"ph" || n == u"ut")
                ++skip;
        } else if (token == QXmlStreamReader::EndElement) {
            auto n = xml.name();
            if (n == u"seg")
                break;
            if (n == u"bpt" || n == u"ept" || n == u"it" || n == u"ph" || n == u"ut")
                --skip;
        } else if (token == QXmlStreamReader::Characters && skip == 0) {
            text += xml.text();
        }
    }
    // As every text of the library: U+3000 and no-break spaces stay, so that
    // the unit matches the sentence it came from exactly.
    return QString::fromStdString(normalize(text.toStdString()));
}

}  // namespace

// Gathers the variants of each <tu> and pairs them only at its end tag, since the source variant
// need not come first.
bool readTmx(std::string_view data, std::vector<Unit>& units)
{
    QXmlStreamReader xml(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    QString srcLang;
    bool sawTmx = false;
    struct Variant {
        QString lang, text;
    };
    std::vector<Variant> variants;
    QString lang, unitLang;
    while (!xml.atEnd()) {
        auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto n = xml.name();
            if (n == u"tmx") {
                sawTmx = true;
            } else if (n == u"header") {
                srcLang = xml.attributes().value("srclang").toString();
                if (srcLang == "*all*")
                    srcLang.clear();
            } else if (n == u"tu") {
                // Variants belong to one unit; leftovers from the previous <tu> would be paired
                // with this one.
                variants.clear();
                // A unit may name its own source language.
                unitLang = xml.attributes().value("srclang").toString();
                if (unitLang == "*all*")
                    unitLang.clear();
            } else if (n == u"tuv") {
                auto a = xml.attributes();
                // Older TMX documents write a plain lang attribute instead of xml:lang.
                lang = a.hasAttribute("xml:lang") ? a.value("xml:lang").toString() : a.value("lang").toString();
            } else if (n == u"seg") {
                variants.push_back({lang, readSeg(xml)});
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"tu") {
            // The unit's own language wins over the header's; with both empty, the loop below
            // takes the first variant.
            const QString& wanted = unitLang.isEmpty() ? srcLang : unitLang;
            const Variant* src = nullptr;
            for (auto& v : variants)
                if (!src && (wanted.isEmpty() || sameLanguage(v.lang, wanted)))
                    src = &v;
            // No variant is in the wanted language, so the whole unit is dropped.
            if (!src)
                continue;
            // With srclang "en" and variants en-US, en-GB, ja, de, the pair is en-US with ja:
            // en-GB is passed over as the same language, and the break leaves out de. The break
            // also applies when a text is empty, so a unit gives at most one pair.
            for (auto& v : variants) {
                if (&v == src || sameLanguage(v.lang, src->lang))
                    continue;
                if (!src->text.isEmpty() && !v.text.isEmpty())
                    units.push_back({src->text.toStdString(), v.text.toStdString(), 0, false});
                break;
            }
        }
    }
    // Units read before an error stay in the vector, so on false the caller has to discard them
    // itself.
    return sawTmx && !xml.hasError();
}

std::string writeTmx(const std::vector<Unit>& units, const char* sourceLang, const char* translationLang)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // Indentation goes between elements only; each <seg> holds nothing but its text and gains no
    // whitespace.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("tmx");
    xml.writeAttribute("version", "1.4");
    xml.writeStartElement("header");
    xml.writeAttribute("creationtool", "Quillon");
    xml.writeAttribute("creationtoolversion", "2.0");
    xml.writeAttribute("datatype", "plaintext");
    xml.writeAttribute("segtype", "sentence");
    xml.writeAttribute("adminlang", "en");
    // The units written below carry no srclang, so readTmx relies on this one to tell source from
    // translation.
    xml.writeAttribute("srclang", sourceLang);
    xml.writeAttribute("o-tmf", "Quillon");
    xml.writeEndElement();
    xml.writeStartElement("body");
    for (const auto& u : units) {
        xml.writeStartElement("tu");
        // The pairs hold pointers, so no text is copied for the loop.
        for (auto [side, lang] : {std::pair{&u.source, sourceLang}, std::pair{&u.translation, translationLang}}) {
            xml.writeStartElement("tuv");
            xml.writeAttribute("xml:lang", lang);
            xml.writeTextElement("seg", QString::fromStdString(*side));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out.toStdString();
}

bool readTsv(std::string_view data, std::vector<Unit>& units)
{
    // The encoding is chosen once for the whole data: a single invalid UTF-8 sequence makes all of
    // it read as CP932.
    std::string text = isValidUtf8(data) ? std::string(data) : cp932ToUtf8(data);
    // A byte order mark would otherwise become part of the first source text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a line end; start then passes the size and the loop finishes.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string src = normalize(line.substr(0, tab));
        std::string trn = line.substr(tab + 1);
        // Further columns are ignored: "a TAB b TAB c" gives a and b.
        if (size_t more = trn.find('\t'); more != std::string::npos)
            trn.erase(more);
        trn = normalize(trn);
        if (!src.empty() && !trn.empty())
            units.push_back({src, trn, 0, false});
    }
    // Unusable lines are skipped rather than reported, so true does not mean that a unit was
    // found.
    return true;
}

std::string writeTsv(const std::vector<Unit>& units)
{
    std::string out;
    for (const auto& u : units) {
        // A tab or line end inside a side would split the unit on reading.
        auto clean = [](std::string s) {
            // Works on a copy, leaving the caller's units unchanged. Bytes can be compared singly
            // because UTF-8 multi-byte characters never contain these values.
            for (char& c : s)
                if (c == '\t' || c == '\n' || c == '\r')
                    c = ' ';
            return s;
        };
        out += clean(u.source) + '\t' + clean(u.translation) + '\n';
    }
    return out;
}

}  // namespace tmlib
