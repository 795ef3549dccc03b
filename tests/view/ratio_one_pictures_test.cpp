// The pictures at one device pixel per box pixel, held to checksums of the pictures the painters
// drew before they learnt device pixel ratios: real files and generated ones, a table of views,
// each picture painted, highlighted and framed as the window and quenby-render show it.
#include "support/render_fixture.h"

#include "view/highlight_painter.h"
#include "view/map_picture.h"
#include "view/parallel_map_painter.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace quenby::test {
namespace {

// The bytes of every picture of document under view: the map at ratio 1, the map with the
// record in the middle of the list highlighted, and the framed picture of a fitted box.
std::string PictureDigest(const Document& document, const MapView& view)
{
    // One running hash takes in all three pictures, so the order of the add calls is part of the
    // digest, and a mismatch tells which source and view changed but not which of the three
    // pictures.
    QCryptographicHash hash(QCryptographicHash::Md5);
    const auto add = [&](const QImage& image) {
        // Rows go in one at a time with exactly width * 4 bytes, 2572 for a picture 643 wide,
        // which leaves out any padding at the end of a scan line. This holds only for images of
        // four bytes a pixel. The width and height themselves are not hashed.
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    };
    const ScreenMapping mapping(view);
    // QImage leaves the pixels of a new image uninitialised, so the digest repeats from run to run
    // only as long as Paint writes every one of them.
    QImage picture(view.Width, view.Height, QImage::Format_RGB32);
    ParallelMapPainter painter(2);
    painter.Paint(picture, document.Layers(), mapping);
    add(picture);
    // The highlight is drawn over the picture already painted, so the plain map must be hashed
    // before this call. The index is a whole-number half: 3000 shown records give 1500, and 3001
    // give 1500 too.
    DrawHighlight(picture, document.Layers(), mapping, document.ShownCount() / 2);
    add(picture);
    // This picture takes the size of the view but not its position or scale, so views of one size
    // differ in their digests only through the first two pictures. Where those agree as well, the
    // digests are equal, as for "polygons off the data" and "polygons not fitted".
    add(MapPicture(document, view.Width, view.Height));
    // toHex writes 32 lower-case digits, the form the expected table must keep because the two are
    // compared as strings.
    return hash.result().toHex().toStdString();
}

// A document to draw, with the size of the box its views are made for. The name is the first half
// of the key into the expected digests, so renaming a source means renaming its entries there.
struct Source {
    std::string name;
    std::shared_ptr<const Document> document;
    int width;
    int height;
};

std::vector<Source> Sources()
{
    // The arguments of ManyShapes and the box sizes decide the pixels, so changing one of them
    // calls for new digests for the views of that source.
    std::vector<Source> sources = {
        {"polygons", ManyShapes(ShapeKind::Polygons, 3000, 4), 643, 344},
        {"polylines", ManyShapes(ShapeKind::Polylines, 3000, 5), 301, 157},
        {"points", ManyShapes(ShapeKind::Points, 20000, 6), 643, 344},
    };
    // The generated sources need no files and come first. Without the directory they are the only
    // ones returned, and the test then compares 21 of its 63 digests, passing over the others
    // silently.
    const std::string real = QUENBY_REALDATA;
    if (!std::filesystem::is_directory(real))
        return sources;
    // The relative path serves both to open the file and as the name of the source, so "sf/nc.shp"
    // has to be spelled the same in the expected keys.
    for (const char* file : {"sf/nc.shp", "sf/olinda1.shp", "sf/storms_xyz.shp", "goshp/multipoint.shp",
                             "goshp/polyline.shp", "goshp/multipatch.shp"})
        sources.push_back({file, std::make_shared<const Document>(real + "/" + file), 643, 344});
    return sources;
}

TEST(RatioOnePictures, EqualThePicturesDrawnBeforeDeviceRatios)
{
    // Digests of the pictures of each source and view, drawn by the painters as they were.
    const std::map<std::string, std::string> expected = {
        {"polygons fitted", "cb347de3dd15aaafe6e08ccbf5d5bab8"},
        {"polygons zoomed8", "285ccc4f67f7ed2d26e9a5040b2884ef"},
        {"polygons zoomed64", "3914af1121cf081c7a91a34037e346e9"},
        {"polygons panned", "c6cd558d630c6e41df0286c50feff911"},
        {"polygons corner", "bdf9bf107d38377a862dcf1e40908d11"},
        {"polygons off the data", "a6571d2658c576635ae00fe606a4bf1c"},
        {"polygons not fitted", "a6571d2658c576635ae00fe606a4bf1c"},
        {"polylines fitted", "f7b0e2275519ed63564a34f36746fbc0"},
        {"polylines zoomed8", "635fd24f64528bffa4449260f73c2b59"},
        {"polylines zoomed64", "624c009762b9a0bc2636c77e87e97839"},
        {"polylines panned", "bddd7577aca708391e9089ec597a7463"},
        {"polylines corner", "96d003805f64e3315f3c806ced422fdb"},
        {"polylines off the data", "b2f7c92cee5262c41bd0c45602a268ea"},
        {"polylines not fitted", "b2f7c92cee5262c41bd0c45602a268ea"},
        {"points fitted", "70b691cfc852ea5e7a38c5c3239e165b"},
        {"points zoomed8", "2dccefda79155db79605be13dd115ac1"},
        {"points zoomed64", "c5e76e84ae34bc7e676579ee38496a05"},
        {"points panned", "d3ea0c76f01042189cf3e223ddb0edde"},
        {"points corner", "c1f575729252dedb3830c6a8803daaf4"},
        {"points off the data", "352c8b7b2cef5c89c036d36d061f7a5c"},
        {"points not fitted", "352c8b7b2cef5c89c036d36d061f7a5c"},
        {"sf/nc.shp fitted", "865ec578bbcc5cf50bf72c75082f1f8b"},
        {"sf/nc.shp zoomed8", "5eda723f3d6b024f90adef801b6ba971"},
        {"sf/nc.shp zoomed64", "8466314dbbb6e345bcd8e049f4b7f7d5"},
        {"sf/nc.shp panned", "857eaf03e939910b5b9166ddacf300d8"},
        {"sf/nc.shp corner", "857eaf03e939910b5b9166ddacf300d8"},
        {"sf/nc.shp off the data", "857eaf03e939910b5b9166ddacf300d8"},
        {"sf/nc.shp not fitted", "857eaf03e939910b5b9166ddacf300d8"},
        {"sf/olinda1.shp fitted", "f42ca3a5667819ecf5402611df93f8f7"},
        {"sf/olinda1.shp zoomed8", "c6e2a8b58efc5cb70eaca93e4ff0e8b0"},
        {"sf/olinda1.shp zoomed64", "eadffba4bc83f92e57f79c216631f7c2"},
        {"sf/olinda1.shp panned", "dd256aa7e304487ab7c68b0ec8143711"},
        {"sf/olinda1.shp corner", "dd256aa7e304487ab7c68b0ec8143711"},
        {"sf/olinda1.shp off the data", "dd256aa7e304487ab7c68b0ec8143711"},
        {"sf/olinda1.shp not fitted", "dd256aa7e304487ab7c68b0ec8143711"},
        {"sf/storms_xyz.shp fitted", "4a7bcd035010ec0c88d7b43f8ae66995"},
        {"sf/storms_xyz.shp zoomed8", "2fd9af66650d7afd4cb5c80fd1709a07"},
        {"sf/storms_xyz.shp zoomed64", "e13edaf9d57f3ce2bc41fb28492d952b"},
        {"sf/storms_xyz.shp panned", "a04e00c00f6dd8bcfd637cc14304c5f6"},
        {"sf/storms_xyz.shp corner", "dd567cb97c77c8b1966fa0e57de4f46e"},
        {"sf/storms_xyz.shp off the data", "dd567cb97c77c8b1966fa0e57de4f46e"},
        {"sf/storms_xyz.shp not fitted", "dd567cb97c77c8b1966fa0e57de4f46e"},
        {"goshp/multipoint.shp fitted", "3eba0cb99429a15fcf23096b3de69bca"},
        {"goshp/multipoint.shp zoomed8", "97ce0f3cd8ca6d62a2004524ba62ee42"},
        {"goshp/multipoint.shp zoomed64", "97ce0f3cd8ca6d62a2004524ba62ee42"},
        {"goshp/multipoint.shp panned", "97ce0f3cd8ca6d62a2004524ba62ee42"},
        {"goshp/multipoint.shp corner", "97ce0f3cd8ca6d62a2004524ba62ee42"},
        {"goshp/multipoint.shp off the data", "97ce0f3cd8ca6d62a2004524ba62ee42"},
        {"goshp/multipoint.shp not fitted", "97ce0f3cd8ca6d62a2004524ba62ee42"},
        {"goshp/polyline.shp fitted", "0b69f720394a25ee769261caf07b3c62"},
        {"goshp/polyline.shp zoomed8", "7dfd4f881f4aec2cc6af81200101d7ae"},
        {"goshp/polyline.shp zoomed64", "7dfd4f881f4aec2cc6af81200101d7ae"},
        {"goshp/polyline.shp panned", "7dfd4f881f4aec2cc6af81200101d7ae"},
        {"goshp/polyline.shp corner", "7dfd4f881f4aec2cc6af81200101d7ae"},
        {"goshp/polyline.shp off the data", "7dfd4f881f4aec2cc6af81200101d7ae"},
        {"goshp/polyline.shp not fitted", "7dfd4f881f4aec2cc6af81200101d7ae"},
        {"goshp/multipatch.shp fitted", "a5d6e62cfde1e48ffcbe0ad1b6878b9d"},
        {"goshp/multipatch.shp zoomed8", "6584ff3ebc4a3c95cc4e3d1264cd3fc1"},
        {"goshp/multipatch.shp zoomed64", "6584ff3ebc4a3c95cc4e3d1264cd3fc1"},
        {"goshp/multipatch.shp panned", "8ff5999d1371d8a26af9a477d8716eea"},
        {"goshp/multipatch.shp corner", "6b1ff7ce32d01b595528857d517aa0ed"},
        {"goshp/multipatch.shp off the data", "5535bbbf014053b173d4b0027a2654a9"},
        {"goshp/multipatch.shp not fitted", "5535bbbf014053b173d4b0027a2654a9"},
    };
    // Collected over the whole run instead of failing at the first gap, so that one run prints the
    // lines for every source and view without a digest.
    bool missing = false;
    for (const Source& source : Sources()) {
        for (const NamedView& v : ViewsOf(*source.document, source.width, source.height)) {
            // A source named "polygons" and a view named "zoomed8" give the key "polygons
            // zoomed8", with a single space between.
            const std::string key = source.name + " " + v.name;
            // Computed before the lookup because a key that is not in the table needs its digest
            // printed.
            const std::string digest = PictureDigest(*source.document, v.view);
            const auto it = expected.find(key);
            if (it == expected.end()) {
                missing = true;
                // The output has the indentation, quotes and trailing comma of an entry in the
                // table above, so it can be pasted there as it is.
                std::cout << "        {\"" << key << "\", \"" << digest << "\"},\n";
                continue;
            }
            // An expectation, not an assertion: after a mismatch the loop goes on and reports the
            // other views that changed too.
            EXPECT_EQ(digest, it->second) << key;
        }
    }
    // A key without a digest fails the test, so a new source or view cannot pass without being
    // compared.
    EXPECT_FALSE(missing) << "sources without digests";
}

} // namespace
} // namespace quenby::test
