#pragma once

class cSplit;

// The split settings dialog as the split model uses it: modal; on OK it has stored the edited
// values into the split and answers true, on Cancel it changes nothing and answers false.
class ISplitSettingsDialog {
public:
    virtual ~ISplitSettingsDialog() = default;

    virtual bool DisplaySettings(cSplit& split) = 0;
};
