// Bitmaps as QPixmaps behind a handle, shown through QLabel.
#include "platform/picture.h"

#include "platform/codepage.h"
#include "platform/window.h"

#include <QLabel>
#include <QPixmap>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

// Reads image files into heap pixmaps that callers hold as opaque handles and must release
// themselves. A label gets its own copy of the pixmap plus the raw handle in a dynamic property,
// which is where a later lookup finds it. Fetching the login name is a separate job that shares no
// state with the bitmaps.
struct HBITMAP__ {
    QPixmap pixmap;
};

HBITMAP LoadBitmapFromFile(LPCSTR lpszPath)
{
    QString path = platform::fromCp932(lpszPath ? lpszPath : "");
    path.replace('\\', '/');
    QPixmap pixmap;
    if (path.isEmpty() || !pixmap.load(path))
        return nullptr;
    return new HBITMAP__{pixmap};
}

BOOL DeleteBitmap(HBITMAP hBitmap)
{
    if (!hBitmap)
        return FALSE;
    delete hBitmap;
    return TRUE;
}

BOOL GetBitmapSize(HBITMAP hBitmap, int* width, int* height)
{
    if (!hBitmap)
        return FALSE;
    if (width)
        *width = hBitmap->pixmap.width();
    if (height)
        *height = hBitmap->pixmap.height();
    return TRUE;
}

BOOL SetStaticBitmap(HWND hStatic, HBITMAP hBitmap)
{
    auto* label = qobject_cast<QLabel*>(platformWidgetOf(hStatic));
    if (!label)
        return FALSE;
    // The label keeps only the handle's address here, so the handle must stay alive for as long as
    // GetStaticBitmap's result is used.
    label->setProperty("quillonBitmap", QVariant::fromValue(static_cast<void*>(hBitmap)));
    if (hBitmap)
        label->setPixmap(hBitmap->pixmap);
    else
        label->setPixmap(QPixmap());
    return TRUE;
}

HBITMAP GetStaticBitmap(HWND hStatic)
{
    auto* label = qobject_cast<QLabel*>(platformWidgetOf(hStatic));
    return label ? static_cast<HBITMAP>(label->property("quillonBitmap").value<void*>()) : nullptr;
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer)
{
    if (!lpBuffer || !pcbBuffer || *pcbBuffer == 0)
        return FALSE;
    std::string name;
    if (const passwd* pw = getpwuid(getuid()))
        name = pw->pw_name;
    else if (const char* env = std::getenv("USER"))
        name = env;
    name = platform::utf8ToCp932(name);
    // A 5-byte name needs 6 bytes: given 5, the call writes 6 to the size, leaves the buffer
    // untouched and returns FALSE.
    if (name.size() + 1 > *pcbBuffer) {
        *pcbBuffer = static_cast<DWORD>(name.size() + 1);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}
