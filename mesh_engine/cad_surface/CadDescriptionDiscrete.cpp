// The discrete description: handles through which a caller prescribes the points at which
// the mesh cuts an edge. The points live in the cad object's edge records.
#include "CadDescriptionInternal.h"

#include <new>

using namespace brelm;

namespace {

// Returns the sample only when the handle is bound to an edge record and i lies in 0 to size minus
// one; any other input yields nullptr, so the setters below fail with 1 instead of writing out of
// range. The pointer aims into the record's vector and goes stale once
// dcad_edge_discretization_set_vertex_count replaces that vector.
CadDiscretizationSample* sampleAt(dcad_edge_discretization_t* handle, int i)
{
    if (!handle || !handle->record || i < 0 || static_cast<size_t>(i) >= handle->record->discretization.size())
        return nullptr;
    return &handle->record->discretization[static_cast<size_t>(i)];
}

} // namespace

extern "C" dcad_t* dcad_new(cad_t* cad) noexcept
{
    // A null cad yields null before anything is allocated. Allocation failure also yields null,
    // because nothrow new returns null instead of throwing.
    if (!cad)
        return nullptr;
    dcad_t* dcad = new (std::nothrow) dcad_t();
    if (dcad)
        dcad->cad = cad;
    return dcad;
}

extern "C" void dcad_delete(dcad_t* dcad) noexcept
{
    delete dcad;
}

extern "C" cad_t* dcad_get_cad(dcad_t* dcad) noexcept
{
    return dcad ? dcad->cad : nullptr;
}

extern "C" int dcad_get_edge_discretization(dcad_t* dcad, cad_edge_t* edge,
                                            dcad_edge_discretization_t** discretization) noexcept
{
    // Each successful call makes a fresh handle, even for an edge that already has one. The handle
    // points at the edge's record inside the cad object, and the dcad keeps ownership in its
    // handle list, so the pointer written out is never freed by the caller.
    if (!dcad || !edge || !edge->record || !discretization)
        return 1;
    try {
        auto handle = std::make_unique<dcad_edge_discretization_t>();
        handle->record = edge->record;
        dcad->handles.push_back(std::move(handle));
    } catch (...) {
        return 1;
    }
    *discretization = dcad->handles.back().get();
    return 0;
}

extern "C" int dcad_edge_discretization_set_vertex_count(dcad_edge_discretization_t* discretization,
                                                         int count) noexcept
{
    if (!discretization || !discretization->record || count < 0)
        return 1;
    try {
        // The new list is built fully before the swap, so an allocation failure leaves the old
        // samples untouched. On success every earlier sample is discarded and count default
        // samples replace them; count 0 empties the list.
        std::vector<CadDiscretizationSample> samples(static_cast<size_t>(count));
        discretization->record->discretization.swap(samples);
    } catch (...) {
        return 1;
    }
    return 0;
}

extern "C" int dcad_edge_discretization_set_vertex_coordinates(dcad_edge_discretization_t* discretization, int i,
                                                               double t, const double uv[2],
                                                               const double xyz[3]) noexcept
{
    CadDiscretizationSample* sample = sampleAt(discretization, i);
    if (!sample)
        return 1;
    sample->t = t;
    // A null uv or xyz leaves those coordinates of the sample as they were, so t can be set alone.
    if (uv) {
        sample->u = uv[0];
        sample->v = uv[1];
    }
    if (xyz) {
        sample->x = xyz[0];
        sample->y = xyz[1];
        sample->z = xyz[2];
    }
    return 0;
}

extern "C" int dcad_edge_discretization_set_vertex_tag(dcad_edge_discretization_t* discretization, int i,
                                                       int tag) noexcept
{
    CadDiscretizationSample* sample = sampleAt(discretization, i);
    if (!sample)
        return 1;
    sample->tag = tag;
    return 0;
}

extern "C" int dcad_edge_discretization_set_property(dcad_edge_discretization_t* discretization,
                                                     int property) noexcept
{
    if (!discretization || !discretization->record)
        return 1;
    // Only the value 1 marks the edge as requiring this discretization; any other value, for
    // example 2, clears the flag again.
    discretization->record->requiredDiscretization = property == 1;
    return 0;
}
