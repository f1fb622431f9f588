#pragma once

#include "IGraphicsRenderer.h"

#include <memory>

// Hands out renderers: its own default one, the same object on every call, and new ones
// for callers that give each a base colour of its own.
class IGraphicsRenderServices {
public:
    IGraphicsRenderServices();

    std::shared_ptr<IGraphicsRenderer> DefaultRenderer() const { return m_defaultRenderer; }
    std::shared_ptr<IGraphicsRenderer> CreateRenderer() const;

private:
    std::shared_ptr<IGraphicsRenderer> m_defaultRenderer;
};
