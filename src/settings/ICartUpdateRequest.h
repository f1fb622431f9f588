#pragma once

#include <QString>

// A window that shows carts and is told when one of them changed. The two texts and the flag
// are the host's to read; the mover always passes empty texts and false.
class ICartUpdateRequest {
public:
    static constexpr int kJumpToCart = 0;
    static constexpr int kRefreshCart = 2;

    virtual ~ICartUpdateRequest() = default;
    virtual void CartUpdateRequest(int action, QString& cart, QString& text1, QString& text2,
                                   bool& flag) = 0;
};
