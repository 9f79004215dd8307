#pragma once

namespace pictavo {

class BelowSource;

// While a renderer paints an annotation's body, the paint step of every painter finds the
// canvas's image paint sources here (painters that paint an image get them without each
// call passing them down). Scopes nest; outside any scope an image paint has no source and
// paints nothing. Per thread.
class ImagePaintScope {
public:
    explicit ImagePaintScope(BelowSource *source);
    ~ImagePaintScope();
    ImagePaintScope(const ImagePaintScope &) = delete;
    ImagePaintScope &operator=(const ImagePaintScope &) = delete;

    static BelowSource *current();

private:
    BelowSource *previous_;
};

} // namespace pictavo
