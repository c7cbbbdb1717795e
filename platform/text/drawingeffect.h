#pragma once

#include <atomic>

namespace textlayer {

// An object attached to a range of a text layout and handed back with each glyph run of that
// range. Reference counted: the layout keeps one reference per range it is attached to.
class DrawingEffect
{
public:
    DrawingEffect() = default;
    DrawingEffect(const DrawingEffect &) = delete;
    DrawingEffect &operator=(const DrawingEffect &) = delete;

    int addRef() { return ++m_refCount; }
    // Deletes the object when the count reaches zero; returns the new count.
    int release()
    {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    int refCount() const { return m_refCount; }

protected:
    virtual ~DrawingEffect() = default;

private:
    std::atomic<int> m_refCount{1};
};

} // namespace textlayer
