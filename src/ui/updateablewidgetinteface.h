#pragma once

// The hook through which the poll timer refreshes a page or the status panel.
class UpdateableWidgetInteface
{
public:
    virtual void updateWidget() = 0;
};
