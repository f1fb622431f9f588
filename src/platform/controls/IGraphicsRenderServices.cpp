/*
 * The default renderer is made once here; CreateRenderer makes a fresh one on each call.
 */
#include "IGraphicsRenderServices.h"

IGraphicsRenderServices::IGraphicsRenderServices()
    : m_defaultRenderer(std::make_shared<IGraphicsRenderer>()) {}

std::shared_ptr<IGraphicsRenderer> IGraphicsRenderServices::CreateRenderer() const {
    return std::make_shared<IGraphicsRenderer>();
}
