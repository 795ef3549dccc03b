#pragma once

#include <QImage>

namespace quenby {

// While it lives, image counts its own pixels as the painter's: a painter on it draws in device
// pixels whatever device pixel ratio the image carries for the widgets that show it. The map's
// pictures are drawn that way, every place and width worked out in device pixels.
class DevicePixels {
public:
    explicit DevicePixels(QImage& image) : image_(image), ratio_(image.devicePixelRatio())
    {
        if (ratio_ != 1)
            image_.setDevicePixelRatio(1);
    }
    ~DevicePixels()
    {
        if (ratio_ != 1)
            image_.setDevicePixelRatio(ratio_);
    }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QImage& image_;
    qreal ratio_;
};

} // namespace quenby
