// A value tree built from the input is written with JsonWriter and read back
// with JsonReader along the same shape; every value must come back.

#include "Json/JsonReader.h"
#include "Json/JsonWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a Node tree from the fuzzer's bytes, then walks that same tree twice: Write turns it into
// JSON text and Read makes the matching reader calls. The text carries no type tags, so the tree
// is what tells Read which call fits each value. A node uses the one value field that its kind
// selects, or names and children when it is a container. Any mismatch ends in Check, whose abort
// the fuzzer reports as a crash.
struct Node
{
    enum Kind { Bool, Int64, Uint, Double, String, Null, Object, Array } kind = Null;
    bool b = false;
    std::int64_t i = 0;
    unsigned u = 0;
    double d = 0;
    std::string s;
    std::vector<std::string> names;
    std::vector<Node> children;
};

Node Build(FuzzedDataProvider& in, int depth)
{
    Node node;
    // Relies on the enum order: 0 to 5 are the plain values, 6 and 7 the containers. With the root
    // at depth 0, containers stop at depth 5, which bounds the recursion here and in Write and
    // Read.
    node.kind = static_cast<Node::Kind>(in.ConsumeIntegralInRange<int>(0, depth < 6 ? 7 : 5));
    switch (node.kind) {
    case Node::Bool: node.b = in.ConsumeBool(); break;
    case Node::Int64: node.i = in.ConsumeIntegral<std::int64_t>(); break;
    case Node::Uint: node.u = in.ConsumeIntegral<unsigned>(); break;
    case Node::Double: {
        double d;
        const std::string bytes = in.ConsumeBytesAsString(sizeof d);
        // Near the end of the input fewer than eight bytes may come back; the rest of the double
        // stays zero.
        std::memset(&d, 0, sizeof d);
        std::memcpy(&d, bytes.data(), bytes.size());
        // JSON has no form for NaN or infinity, and NaN would also fail the equality test in Read.
        node.d = std::isfinite(d) ? d : 0.0;
        break;
    }
    case Node::String: node.s = in.ConsumeRandomLengthString(64); break;
    case Node::Null: break;
    case Node::Object:
    case Node::Array: {
        const int count = in.ConsumeIntegralInRange<int>(0, 4);
        for (int k = 0; k < count && in.remaining_bytes() > 0; ++k) {
            // Member names are unique (a reader finds the first of equal
            // names) and free of zero bytes (a name ends at the first one).
            std::string name = in.ConsumeRandomLengthString(8);
            // For example, "a\0b" as child 2 becomes "a#2"; an empty name still gets its "#2".
            name = name.substr(0, name.find('\0')) + "#" + std::to_string(k);
            node.names.push_back(name);
            node.children.push_back(Build(in, depth + 1));
        }
        break;
    }
    }
    return node;
}

void Write(Corvane::JsonWriter& w, const Node& node)
{
    switch (node.kind) {
    case Node::Bool: w.WriteBool(node.b); break;
    case Node::Int64: w.WriteInt64(node.i); break;
    case Node::Uint: w.WriteUint(node.u); break;
    case Node::Double: w.WriteDouble(node.d); break;
    case Node::String: w.WriteString(node.s); break;
    case Node::Null: w.WriteString(std::string()); break; // the writer has no null
    case Node::Object:
        w.StartObject();
        for (std::size_t k = 0; k < node.children.size(); ++k) {
            w.Member(node.names[k].c_str());
            Write(w, node.children[k]);
        }
        w.EndObject();
        break;
    case Node::Array:
        w.StartArray();
        for (const Node& child : node.children)
            Write(w, child);
        w.EndArray();
        break;
    }
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void Read(Corvane::JsonReader& r, const Node& node)
{
    switch (node.kind) {
    // Starts from the opposite value, so a read that leaves v untouched is caught; the integer
    // cases do the same with ~.
    case Node::Bool: { bool v = !node.b; r.ReadBool(v); Check(v == node.b); break; }
    case Node::Int64: { std::int64_t v = ~node.i; r.ReadInt64(v); Check(v == node.i); break; }
    case Node::Uint: { unsigned v = ~node.u; r.ReadUint(v); Check(v == node.u); break; }
    case Node::Double: {
        double v = 1.5;
        r.ReadDouble(v);
        // -0.0 == 0.0 holds, so only the sign bit shows a lost minus sign.
        Check(v == node.d && std::signbit(v) == std::signbit(node.d));
        break;
    }
    case Node::String:
    case Node::Null: {
        std::string v = "x";
        r.ReadString(v);
        // The text is expected back only up to its first zero byte: "a\0b" gives "a". A Null node
        // has an empty s, matching the empty string Write put out for it.
        Check(v == node.s.substr(0, node.s.find('\0')));
        break;
    }
    case Node::Object:
        r.StartObject();
        // Members in reverse order: the reader allows any order.
        for (std::size_t k = node.children.size(); k-- > 0;) {
            r.Member(node.names[k].c_str());
            Read(r, node.children[k]);
        }
        r.EndObject();
        break;
    case Node::Array: {
        // An array has at most four children, so 999 can't pass for a real count.
        std::size_t size = 999;
        r.StartArray(&size);
        Check(size == node.children.size());
        for (const Node& child : node.children)
            Read(r, child);
        r.EndArray();
        break;
    }
    }
    // Runs after each node, nested ones included, so an error stops the run close to the value
    // that caused it.
    Check(!r.HasError() && r.CheckInvariants());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const Node root = Build(in, 0);
    Corvane::JsonWriter writer;
    Write(writer, root);
    Corvane::JsonReader reader(writer.GetString());
    Check(!reader.HasError());
    Read(reader, root);
    return 0;
}
