// The workbench's entry point.
#include "veltoApp.h"

#include <QApplication>

CveltoApp theApp;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return AfxWinMain();
}
