// The script editor's text control on QScintilla.
#include "toolScriptEdit.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <Qsci/qscilexerbash.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qsciscintilla.h>
#include <QFile>

// Wraps a QsciScintilla widget for the script editor. Files are read and written as UTF-8, while
// paths and the text exchanged through GetText and SetText are CP932. The methods reach the widget
// through editor(), which may be null, and then do nothing or return a neutral value. Loading,
// saving and clearing reset the modified flag on success, and the dialog's save question depends
// on that flag.
BOOL CtoolScriptEditCtrl::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* e = new QsciScintilla;
    e->setUtf8(true);
    e->setMarginLineNumbers(0, true);
    // The sample text sets the width: room for five digits.
    e->setMarginWidth(0, QStringLiteral("00000"));
    e->setAutoIndent(true);
    return place(e, dwStyle, rect, pParentWnd, nID);
}

// Null when there is no widget or it is of another class, hence the checks in the callers.
QsciScintilla* CtoolScriptEditCtrl::editor() const { return qobject_cast<QsciScintilla*>(widget()); }

CtoolScriptEditCtrl::Language CtoolScriptEditCtrl::LanguageOf(const CString& path)
{
    // Converted to Unicode before lowering the case: the second byte of a CP932 character can
    // equal an ASCII letter and would be changed. "A.JS" thus counts as JavaScript.
    const QString p = platform::fromCp932(path.GetString()).toLower();
    if (p.endsWith(QLatin1String(".js")) || p.endsWith(QLatin1String(".jse")))
        return JavaScript;
    if (p.endsWith(QLatin1String(".py")))
        return Python;
    if (p.endsWith(QLatin1String(".sh")))
        return Shell;
    return Plain;
}

void CtoolScriptEditCtrl::SetLanguage(Language language)
{
    QsciScintilla* e = editor();
    // Plain is the starting state and has no lexer, so asking for it first changes nothing.
    if (!e || language == m_language)
        return;
    m_language = language;
    QsciLexer* old = e->lexer();
    QsciLexer* lexer = nullptr;
    switch (language) {
    case JavaScript: lexer = new QsciLexerJavaScript(e); break;
    case Python: lexer = new QsciLexerPython(e); break;
    case Shell: lexer = new QsciLexerBash(e); break;
    case Plain: break;
    }
    // The new lexer goes in before the old one is deleted, so the widget does not point at a freed
    // object. For Plain the null lexer turns colouring off.
    e->setLexer(lexer);
    delete old;
}

BOOL CtoolScriptEditCtrl::OpenFile(const CString& path)
{
    QsciScintilla* e = editor();
    QFile f(QString::fromStdString(platform::toOsPath(path.GetString())));
    // On failure the former text and its modified flag stay as they were.
    if (!e || !f.open(QIODevice::ReadOnly))
        return FALSE;
    e->setText(QString::fromUtf8(f.readAll()));
    // Setting the text counts as an edit, so the flag is cleared after it.
    e->setModified(false);
    return TRUE;
}

BOOL CtoolScriptEditCtrl::SaveFile(const CString& path)
{
    QsciScintilla* e = editor();
    // A failed write leaves the modified flag set, and the save question comes again.
    if (!e || !platform::replaceFile(platform::toOsPath(path.GetString()), e->text().toUtf8().toStdString()))
        return FALSE;
    e->setModified(false);
    return TRUE;
}

void CtoolScriptEditCtrl::ClearAll()
{
    if (QsciScintilla* e = editor()) {
        // A read-only file may have been open before; the emptied editor has to accept typing.
        e->setReadOnly(false);
        e->clear();
        e->setModified(false);
    }
}

BOOL CtoolScriptEditCtrl::IsModified() const { return editor() && editor()->isModified(); }

void CtoolScriptEditCtrl::SetModified(BOOL modified)
{
    if (QsciScintilla* e = editor())
        e->setModified(modified != FALSE);
}

void CtoolScriptEditCtrl::SetReadOnly(BOOL readOnly)
{
    if (QsciScintilla* e = editor())
        e->setReadOnly(readOnly != FALSE);
}

BOOL CtoolScriptEditCtrl::IsReadOnly() const { return editor() && editor()->isReadOnly(); }

// The line counts from 0, as in the error report. The focus comes last, so the user can correct
// the line at once.
void CtoolScriptEditCtrl::GoToLine(int line)
{
    if (QsciScintilla* e = editor()) {
        e->setCursorPosition(line, 0);
        e->ensureLineVisible(line);
        e->setFocus();
    }
}

int CtoolScriptEditCtrl::GetCaretLine() const
{
    int line = 0, index = 0;
    if (QsciScintilla* e = editor())
        e->getCursorPosition(&line, &index);
    return line;
}

// For callers that work in CP932; SaveFile takes the Unicode text directly instead.
CString CtoolScriptEditCtrl::GetText() const
{
    return editor() ? CString(platform::toCp932(editor()->text()).c_str()) : CString();
}

// Null is taken as empty text. Unlike OpenFile, this does not clear the modified flag.
void CtoolScriptEditCtrl::SetText(LPCSTR text)
{
    if (QsciScintilla* e = editor())
        e->setText(platform::fromCp932(text ? text : ""));
}
