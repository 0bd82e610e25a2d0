// The settings that the start and the exit of the workbench read and write:
// machine defaults from "DefaultSettings.ini", the user's values from the
// registry key of the product. A narrow stand-in for the application
// parameters, which take these values over once they exist.
#pragma once

#include "platform/cstring.h"
#include "platform/frame.h"

#include <string>

class CveltoAppSettings {
public:
    // Reads the defaults and the user's FRAME values; FALSE with a text when
    // the program folder cannot be found.
    BOOL Init(CString& errorText);
    // Writes what the run changed (the frame's placement).
    void WriteFrameSettings();

    std::string m_strCompany = "Maravel";
    std::string m_strProduct = "QuillonV2";
    int m_nSplash = 1;          // FRAME Splash
    int m_nTimeOut = 60000;     // ENGINE TimeOut
    int m_nRetryTime = 500;     // ENGINE RetryTime
    int m_nForcedStart = 0;     // ENGINE ForcedStart
    std::string m_strTrmDllPath;  // TRANSMEM DLLPATH
    int m_nTrmInitSwitch = 0;   // TRANSMEM InitSwitch
    int m_nBackupInterval = 10; // FILE BackupInterval, minutes; the run's value
    int m_nStoredBackupInterval = 10;
    BOOL m_bSpellCheckAvailable = FALSE;
    WINDOWPLACEMENT m_Placement;  // FRAME Placement
    BOOL m_bPlacementRead = FALSE;

    std::string m_strSystemPath;  // program folder less "bin\"
    std::string m_strCommonPath;  // "common\" below it
    std::string m_strUserPath;

    // "Software\<company>\<product>\<section>".
    std::string SectionKey(const std::string& section) const;
    // Placement text "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" and its reader.
    static std::string FormatPlacement(const WINDOWPLACEMENT& wp);
    static BOOL ParsePlacement(const std::string& text, WINDOWPLACEMENT& wp);
};
