#pragma once
// librsvg and the libraries it draws with (cairo, GIO), opened on first use
// rather than linked: they and their fifty-odd dependencies would otherwise be
// loaded and relocated before the first frame, and only the card worker needs
// them, after it.

#include <librsvg/rsvg.h>

#include <string>

namespace engine {

#define VANTOREL_SVG_FUNCTIONS(X)                                            \
    X(clearError, g_clear_error)                                           \
    X(objectUnref, g_object_unref)                                         \
    X(fileForPath, g_file_new_for_path)                                    \
    X(cancellableNew, g_cancellable_new)                                   \
    X(cancellableCancel, g_cancellable_cancel)                             \
    X(handleFromFile, rsvg_handle_new_from_gfile_sync)                     \
    X(intrinsicSize, rsvg_handle_get_intrinsic_size_in_pixels)             \
    X(hasSub, rsvg_handle_has_sub)                                         \
    X(layerGeometry, rsvg_handle_get_geometry_for_layer)                   \
    X(elementGeometry, rsvg_handle_get_geometry_for_element)               \
    X(renderLayer, rsvg_handle_render_layer)                               \
    X(renderElement, rsvg_handle_render_element)                           \
    X(surfaceCreate, cairo_image_surface_create)                           \
    X(surfaceData, cairo_image_surface_get_data)                           \
    X(surfaceStride, cairo_image_surface_get_stride)                       \
    X(surfaceFlush, cairo_surface_flush)                                   \
    X(surfaceDestroy, cairo_surface_destroy)                               \
    X(cairoCreate, cairo_create)                                           \
    X(cairoRectangle, cairo_rectangle)                                     \
    X(cairoClip, cairo_clip)                                               \
    X(cairoDestroy, cairo_destroy)

struct SvgLibrary {
#define VANTOREL_SVG_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
    VANTOREL_SVG_FUNCTIONS(VANTOREL_SVG_MEMBER)
#undef VANTOREL_SVG_MEMBER

    // The library, opened once for the process (thread-safe); null, and why,
    // when it is not installed or lacks a function.
    static const SvgLibrary* Get(std::string* error = nullptr);
};

}  // namespace engine
