/*
 * MessageLog owns a zelmesh context and registers its static receive callback with itself as the
 * user data. It then copies each message's kind, code, description, sender and integer and real
 * data into a vector that tests query by code. CadDeleter and SessionDeleter let unique_ptr free
 * cad and session handles. planeSurface, segmentCurve, squareSides and addPlaneFace build a planar
 * face whose edges are straight (u, v) segments. Each edge keeps a pointer to its Segment as user
 * data.
 */
#pragma once
// Helpers of the surface mesher tests: a context that records every message whole, and
// small CAD descriptions (a unit square of four line edges).
#include "ZelsurfSessionInternal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelsurf_test {

struct Message {
    int kind = 0;
    int code = 0;
    std::string text;
    std::string sender;
    std::vector<int32_t> integers;
    std::vector<double> reals;
};

class MessageLog {
public:
    // The callback is registered with this, so the context holds a pointer to the object. That is
    // why copying is deleted.
    MessageLog()
        : m_context(zelmesh_context_new())
    {
        zelmesh_context_set_message_callback(m_context, &MessageLog::receive, this);
    }
    ~MessageLog() { zelmesh_context_delete(m_context); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    zelmesh_context_t* context() const { return m_context; }
    // Returns a mutable reference, so a test can clear the log between steps.
    std::vector<Message>& all() { return m_messages; }
    std::vector<Message> withCode(int code) const
    {
        std::vector<Message> out;
        for (const auto& m : m_messages)
            if (m.code == code)
                out.push_back(m);
        return out;
    }
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const auto& m : m_messages)
            out.push_back(m.code);
        return out;
    }

private:
    // self is the MessageLog registered in the constructor. Null description or sender pointers
    // become empty strings.
    static zelmesh_status_t receive(zelmesh_message_t* message, void* self)
    {
        Message m;
        int32_t value = 0;
        const char* text = nullptr;
        m.kind = message->kind;
        zelmesh_message_get_code(message, &value);
        m.code = value;
        zelmesh_message_get_description(message, &text);
        m.text = text ? text : "";
        // Reset between the two getters, so a getter that writes nothing gives an empty sender
        // instead of the description text.
        text = nullptr;
        zelmesh_message_get_sender(message, &text);
        m.sender = text ? text : "";
        int32_t count = 0;
        zelmesh_message_get_integer_data_count(message, &count);
        // The data getters run only for a positive count, so the vectors stay empty otherwise.
        if (count > 0) {
            m.integers.resize(static_cast<size_t>(count));
            zelmesh_message_get_integer_data(message, 1, count, m.integers.data());
        }
        zelmesh_message_get_real_data_count(message, &count);
        if (count > 0) {
            m.reals.resize(static_cast<size_t>(count));
            zelmesh_message_get_real_data(message, 1, count, m.reals.data());
        }
        static_cast<MessageLog*>(self)->m_messages.push_back(m);
        return ZELMESH_STATUS_OK;
    }

    zelmesh_context_t* m_context;
    std::vector<Message> m_messages;
};

struct CadDeleter {
    void operator()(cad_t* cad) const { cad_delete(cad); }
};
using CadPtr = std::unique_ptr<cad_t, CadDeleter>;

struct SessionDeleter {
    void operator()(zelsurf_session_t* session) const { zelsurf_session_delete(session); }
};
using SessionPtr = std::unique_ptr<zelsurf_session_t, SessionDeleter>;

// The plane z = 0 over (u, v), with exact derivatives.
inline int planeSurface(const double uv[2], double xyz[3], double du[3], double dv[3], double duu[3], double dvv[3],
                        double duv[3], void*)
{
    if (xyz) {
        xyz[0] = uv[0];
        xyz[1] = uv[1];
        xyz[2] = 0.0;
    }
    if (du) {
        du[0] = 1.0;
        du[1] = 0.0;
        du[2] = 0.0;
    }
    if (dv) {
        dv[0] = 0.0;
        dv[1] = 1.0;
        dv[2] = 0.0;
    }
    // A plane has zero second derivatives. Each output pointer is written only when non-null.
    for (double* d : {duu, dvv, duv})
        if (d)
            d[0] = d[1] = d[2] = 0.0;
    return 0;
}

// A straight segment of the (u, v) plane from a to b, t in [0, 1].
struct Segment {
    double a[2];
    double b[2];
};

// Linear in t. For example, t = 0.5 on (0, 0) to (1, 0) gives (0.5, 0). The third argument is
// ignored.
inline int segmentCurve(double t, double uv[2], double*, void* userData)
{
    const auto* s = static_cast<const Segment*>(userData);
    uv[0] = s->a[0] + t * (s->b[0] - s->a[0]);
    uv[1] = s->a[1] + t * (s->b[1] - s->a[1]);
    return 0;
}

// The four sides of the square [x0, x0 + size]^2 in counter-clockwise order.
inline std::vector<Segment> squareSides(double size = 1.0, double x0 = 0.0)
{
    const double lo = x0, hi = x0 + size;
    // For example, size 1 at x0 0 visits (0,0), (1,0), (1,1), (0,1) and back to (0,0).
    return {{{lo, lo}, {hi, lo}}, {{hi, lo}, {hi, hi}}, {{hi, hi}, {lo, hi}}, {{lo, hi}, {lo, lo}}};
}

// A face of id faceId on the plane whose edges are the given segments, ids firstEdgeId...
inline cad_face_t* addPlaneFace(cad_t* cad, int faceId, std::vector<Segment>& sides, int firstEdgeId = 1)
{
    cad_face_t* face = cad_face_new(cad, faceId, &planeSurface, nullptr);
    for (size_t i = 0; i < sides.size(); ++i)
        cad_edge_new(face, firstEdgeId + static_cast<int>(i), 0.0, 1.0, &segmentCurve, &sides[i]);
    return face;
}

} // namespace zelsurf_test
