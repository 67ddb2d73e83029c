#include "platform/pictures/heifboxes.h"

#include <QByteArrayView>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "platform/pictures/blockreader.h"

namespace HeifBoxes {

namespace {

// A box's place: its body (after the header) runs from `body` to `end`, offsets in what holds it.
struct Box {
    char type[4] = {};
    qint64 body = 0;
    qint64 end = 0;
    bool is(const char* name) const { return std::equal(type, type + 4, name); }
};

// The box whose header starts at `at` in a container that ends at `end`: a 32-bit size, the type, then a
// 64-bit size where the first is 1; a size of 0 runs to the container's end. None when it does not fit.
std::optional<Box> boxAt(const uchar* header, qint64 headerBytes, qint64 at, qint64 end) {
    if (headerBytes < 8) return std::nullopt;
    Box box;
    std::copy(header + 4, header + 8, box.type);
    const quint64 size32 = qFromBigEndian<quint32>(header);
    quint64 size = size32;
    box.body = at + 8;
    if (size32 == 1) {
        if (headerBytes < 16) return std::nullopt;
        size = qFromBigEndian<quint64>(header + 8);
        box.body = at + 16;
    } else if (size32 == 0) {
        size = quint64(end - at);
    }
    if (size < quint64(box.body - at) || size > quint64(end - at)) return std::nullopt;
    box.end = at + qint64(size);
    return box;
}

// Calls visit(box, body) for each box laid in bytes, until it returns false or a box does not fit.
template <typename Visit>
void forEachBox(QByteArrayView bytes, Visit visit) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    for (qint64 at = 0; at < bytes.size();) {
        const auto box = boxAt(data + at, std::min<qint64>(16, bytes.size() - at), at, bytes.size());
        if (!box || !visit(*box, bytes.sliced(box->body, box->end - box->body))) return;
        at = box->end;
    }
}

// The body of the first box of a type among those laid in bytes; null when there is none.
QByteArrayView child(QByteArrayView bytes, const char* type) {
    QByteArrayView found;
    forEachBox(bytes, [&](const Box& box, QByteArrayView body) {
        if (!box.is(type)) return true;
        found = body;
        return false;
    });
    return found;
}

// Big-endian numbers read in turn from a box's body; each read fails once the body is short.
class Fields {
public:
    explicit Fields(QByteArrayView bytes) : m_bytes(bytes) {}
    bool read(int width, quint32* value) {
        if (m_bytes.size() - m_at < width) return false;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.data() + m_at);
        quint32 v = 0;
        for (int i = 0; i < width; ++i) v = v << 8 | p[i];
        m_at += width;
        *value = v;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// "pitm": the primary item's ID, 16 bits in version 0 and 32 after.
std::optional<quint32> primaryItem(QByteArrayView pitm) {
    Fields in(pitm);
    quint32 versionFlags = 0, id = 0;
    if (!in.read(4, &versionFlags) || !in.read(versionFlags >> 24 == 0 ? 2 : 4, &id)) return std::nullopt;
    return id;
}

// The 1-based indexes into "ipco" of the properties an "ipma" box gives the item.
std::vector<quint32> propertiesOf(QByteArrayView ipma, quint32 item) {
    Fields in(ipma);
    quint32 versionFlags = 0, entries = 0;
    if (!in.read(4, &versionFlags) || !in.read(4, &entries)) return {};
    const int idWidth = versionFlags >> 24 == 0 ? 2 : 4;
    const int indexWidth = versionFlags & 1 ? 2 : 1;
    for (quint32 e = 0; e < entries; ++e) {
        quint32 id = 0, count = 0;
        if (!in.read(idWidth, &id) || !in.read(1, &count)) return {};
        std::vector<quint32> indexes;
        for (quint32 a = 0; a < count; ++a) {
            quint32 association = 0;
            if (!in.read(indexWidth, &association)) return {};
            // The top bit says whether the property is essential; the rest is the index.
            indexes.push_back(association & (indexWidth == 2 ? 0x7FFF : 0x7F));
        }
        if (id == item) return indexes;
    }
    return {};
}

// The size in the meta box's body: its "ispe" property among those the primary item has.
QSize sizeIn(QByteArrayView meta) {
    // The meta box is a full box: a version and flags before its children.
    if (meta.size() < 4) return {};
    const QByteArrayView children = meta.sliced(4);
    const auto item = primaryItem(child(children, "pitm"));
    const QByteArrayView iprp = child(children, "iprp");
    if (!item || iprp.isNull()) return {};
    std::vector<quint32> indexes;
    forEachBox(iprp, [&](const Box& box, QByteArrayView body) {
        if (box.is("ipma")) indexes = propertiesOf(body, *item);
        return indexes.empty();
    });
    QSize size;
    quint32 index = 0;
    forEachBox(child(iprp, "ipco"), [&](const Box& box, QByteArrayView body) {
        ++index;
        if (!box.is("ispe") || std::find(indexes.begin(), indexes.end(), index) == indexes.end()) return true;
        Fields in(body);
        quint32 versionFlags = 0, width = 0, height = 0;
        if (in.read(4, &versionFlags) && in.read(4, &width) && in.read(4, &height) && width > 0 &&
            height > 0 && width <= quint32(INT_MAX) && height <= quint32(INT_MAX))
            size = QSize(int(width), int(height));
        return false;
    });
    return size;
}

}  // namespace

QSize primarySize(QIODevice& file, qint64 window) {
    BlockReader in(file);
    const qint64 end = std::min(in.size(), window);
    for (qint64 at = 0; at < end;) {
        uchar header[16];
        const qint64 headerBytes = std::min<qint64>(sizeof header, end - at);
        if (!in.read(at, reinterpret_cast<char*>(header), headerBytes)) return {};
        // A box that runs to the file's end is measured against it, not against the window.
        const auto box = boxAt(header, headerBytes, at, in.size());
        // Not within the window: the meta box, if any, lies past it.
        if (!box || box->end > end) return {};
        if (box->is("meta")) return sizeIn(in.read(box->body, box->end - box->body));
        at = box->end;
    }
    return {};
}

}  // namespace HeifBoxes
