#pragma once

#include "ICartWall.h"
#include "cAudioFormat.h"
#include "cCartCatalogue.h"

#include <map>
#include <memory>

// The cart wall's output formats, kept in the cart catalogue's [Store] section.
class cCartWall : public ICartWall {
public:
    explicit cCartWall(std::shared_ptr<cCartCatalogue> catalogue);

    IAudioFormat* OutputFormat(int index) override;
    QString MakeExportName(const IHDItem& item, const QString& filenameFormat) const override;
    bool ShowGlobalSettings(quint32 backColour) override;

private:
    std::shared_ptr<cCartCatalogue> m_catalogue;
    std::map<int, std::unique_ptr<cAudioFormat>> m_formats;
};
