#pragma once

// Mix-in of widgets styled by a style type id; they re-apply their look when it changes.
class VorStyleable
{
public:
    explicit VorStyleable(int styleTypeId = -1) : m_styleType(styleTypeId) {}
    virtual ~VorStyleable() = default;
    virtual void applyStyle() = 0;

    int styleType() const { return m_styleType; }
    bool hasStyleType() const { return m_styleType >= 0; }
    void setStyleType(int id)
    {
        if (id == m_styleType)
            return;
        m_styleType = id;
        applyStyle();
    }

private:
    int m_styleType;
};
