// The exported entry points of the user dictionary browser.
#include "vadApi.h"
#include "vadBrowser.h"

#include <QApplication>
#include <QSettings>

#include <string>

// C linkage keeps the plain names by which the workbench resolves these functions.
#define VAD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_registryKey;
PFN_VadIvaduzuStep g_step = nullptr;
void* g_stepContext = nullptr;

}  // namespace

VAD_EXPORT int SetAppRegistryKey(const char* key)
{
    g_registryKey = key ? key : "";
    return 1;
}

VAD_EXPORT void VadIvaduzuSetStep(PFN_VadIvaduzuStep step, void* context)
{
    // Only the pointer is kept, so the context must stay valid until the step has run.
    g_step = step;
    g_stepContext = context;
}

VAD_EXPORT int CallVadIvaduzuDlg(void*, void*, const void*, const VadDictList* dicts)
{
    // Widgets need a full QApplication; a bare QCoreApplication is not enough.
    if (!dicts || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    VadBrowser browser(*dicts, QApplication::activeWindow());
    if (browser.bookCount() == 0) {
        vadShowMessage("ブラウズできるユーザー辞書がありません。");
        return 0;
    }
    // Reports 1 even when no step is set.
    if (!vadCanAskUser()) {
        if (g_step)
            g_step(&browser, g_stepContext);
        return 1;
    }
    // The dialog's size is kept with the program's settings.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillon"),
                       QStringLiteral("VadIvaduzu"));
    // QSettings separates groups by slashes: a key A\B gives A/B/Browser/Geometry.
    const QString key = QString::fromStdString(g_registryKey).replace(QLatin1Char('\\'), QLatin1Char('/'))
                        + QStringLiteral("/Browser/Geometry");
    // On the first run the value is empty and the constructor's size stays.
    browser.restoreGeometry(settings.value(key).toByteArray());
    browser.exec();
    settings.setValue(key, browser.saveGeometry());
    return 1;
}
