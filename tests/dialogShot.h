// A dialog as the user sees it, saved as PNG into the folder that
// QUILLON_PRINT_SHOTS names (nothing happens without it): for looking at
// dialogs under Xvfb.
#pragma once

#include "platform/dialog.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>

inline void saveDialogShot(CDialog& dialog, const char* name)
{
    const char* folder = std::getenv("QUILLON_PRINT_SHOTS");
    QWidget* w = dialog.widget();
    if (!folder || !w)
        return;
    w->adjustSize();
    w->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    w->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}
