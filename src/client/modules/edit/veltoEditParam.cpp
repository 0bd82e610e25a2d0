// The application settings the pane reads, kept apart from the model's
// headers (both name a bookmark-category record of their own).
#include "client/modules/data/dataAppParam.h"

int EditNMouseOverSetting(const CdataAppParam* appParam) { return appParam ? appParam->m_nMouseOver : 0; }
