// The workbench's resource ids: its string resources and the resource ids
// of its frame and document types, registered by RegisterVeltoResources.
#pragma once

// Engine-server lists: the entry at the id holds the count, the entries
// after it one server each.
#define IDS_ENGINE_SINGLE 600
#define IDS_ENGINE_MULTI 605
#define IDS_INSTANCE_NAME 626
// The automation version, "1.02": trmGetVersion reads it as 102.
#define IDS_AUTOMATION_VERSION 633
// Each is a string resource (a title or a document type's strings) and the
// menu of its frame.
#define IDR_MAINFRAME 610
#define IDR_VELTOTYPE_EJ 611
#define IDR_VELTOTYPE_JE 612
#define IDR_VELTOTYPE_HTML 613
// The browser view's context menus, by what was clicked; pop-up 4 holds
// the text sizes (also under the web bar's button).
#define IDR_HTML_CONTEXT 825
// The tab menu of the workbook: one pop-up per sheet kind (EJ, JE, browser).
#define IDR_WORKBOOK_TAB 849

// Registers the string and menu resources of the workbench (the resource script).
void RegisterVeltoResources();
