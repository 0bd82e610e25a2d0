// The application object and the message loop.
#include "platform/app.h"
#include "platform/docview.h"
#include "platform/msgbox.h"
#include "platform/recentfiles.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {
// Keeps the one application object reachable through a global pointer and drives its life. The
// constructor publishes the object; AfxWinMain then installs Qt's translations, calls InitInstance
// and, if that succeeds, enters Qt's event loop through Run. Both paths end in ExitInstance, which
// saves the profile settings and yields the exit code. Document templates sit in an owned list
// that the document-wide operations walk by POSITION.
CWinApp* theApplication = nullptr;
}

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName)
{
    theApplication = this;
    // Message boxes without a caption show the application's name.
    if (lpszAppName && *lpszAppName)
        platform::setAppTitle(lpszAppName);
}

CWinApp::~CWinApp()
{
    // RemoveHead unlinks a template before it is deleted, so the list holds no dead pointer while
    // a template's destructor runs.
    while (!m_templateList.IsEmpty())
        delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
    delete m_pRecentFileList;
    if (theApplication == this)
        theApplication = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return m_nQuitCode;
}

int CWinApp::Run()
{
    // Only WM_QUIT ends the loop, as on Windows; closing the last window does not.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    // The code has to be stored before ExitInstance is called, because the base version returns
    // m_nQuitCode.
    m_nQuitCode = QCoreApplication::exec();
    return ExitInstance();
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The destructor deletes the list's entries, so a template added twice would be freed twice;
    // null and duplicates are ignored.
    if (pTemplate && !m_templateList.Find(pTemplate))
        m_templateList.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templateList.GetHeadPosition();
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

int CWinApp::GetOpenDocumentCount()
{
    int count = 0;
    // Both Next calls advance the position themselves. Two templates with 2 and 3 open documents
    // give 5.
    for (POSITION t = GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* tmpl = GetNextDocTemplate(t);
        for (POSITION d = tmpl->GetFirstDocPosition(); d; tmpl->GetNextDoc(d))
            ++count;
    }
    return count;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION t = GetFirstDocTemplatePosition(); t;)
        GetNextDocTemplate(t)->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified()
{
    // Stops at the first refusal; templates asked before it may already have saved their
    // documents.
    for (POSITION t = GetFirstDocTemplatePosition(); t;)
        if (!GetNextDocTemplate(t)->SaveAllModified())
            return FALSE;
    return TRUE;
}

CWinApp* AfxGetApp()
{
    return theApplication;
}

CWnd* AfxGetMainWnd()
{
    return theApplication ? theApplication->m_pMainWnd : nullptr;
}

bool platform::installQtTranslations(const char* localeName)
{
    // One translator per process, replaced when asked for another language.
    static QTranslator* installed = nullptr;
    const QLocale locale = localeName ? QLocale(QString::fromLatin1(localeName)) : QLocale::system();
    // Held by unique_ptr so that a failed load frees it; release below hands it to the static
    // pointer.
    auto translator = std::make_unique<QTranslator>();
    const bool loaded = translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // A language Qt has no texts for gets Qt's own English again.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (!loaded)
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    platform::installQtTranslations();
    // ExitInstance also runs after a failed start, so the settings are still written and its
    // result becomes the exit code.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
