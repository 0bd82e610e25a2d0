// The pair view's print preview window: the layer's preview with the pair
// view's job behind it.
#pragma once

#include "platform/preview.h"

class CveltoPreviewView : public platform::CPreviewView {
public:
    using platform::CPreviewView::CPreviewView;
    // Ends the preview as its close button does.
    void ClosePreview() { reject(); }
};
