/*
 * Fills a table of libxcb function pointers by looking the names up at run time. LoadXcb passes
 * FindAll to LoadLibraryOnce as the step that fills the table, and FindAll returns true only if
 * every lookup succeeded.
 */
#include "platform/drivers/x11/xcb_library.h"

#include "platform/display/library.h"

namespace {

bool FindAll(void* lib, XcbCalls& x, std::string& missing) {
  bool ok = true;
// The name is used twice: connect becomes the string "xcb_connect" and the member x.connect, so
// the two spellings must agree. FindCall stands left of &&, so later names are still looked up
// after a failure, while ok stays false.
#define PROJECTIONS_XCB_CALL(name) ok = FindCall(lib, "xcb_" #name, x.name, missing) && ok
  PROJECTIONS_XCB_CALL(connect);
  PROJECTIONS_XCB_CALL(disconnect);
  PROJECTIONS_XCB_CALL(connection_has_error);
  PROJECTIONS_XCB_CALL(get_setup);
  PROJECTIONS_XCB_CALL(get_file_descriptor);
  PROJECTIONS_XCB_CALL(generate_id);
  PROJECTIONS_XCB_CALL(flush);
  PROJECTIONS_XCB_CALL(setup_roots_iterator);
  PROJECTIONS_XCB_CALL(screen_next);
  PROJECTIONS_XCB_CALL(intern_atom);
  PROJECTIONS_XCB_CALL(get_property);
  PROJECTIONS_XCB_CALL(get_property_value);
  PROJECTIONS_XCB_CALL(get_property_value_length);
  PROJECTIONS_XCB_CALL(create_window);
  PROJECTIONS_XCB_CALL(change_property);
  PROJECTIONS_XCB_CALL(change_window_attributes);
  PROJECTIONS_XCB_CALL(map_window);
  PROJECTIONS_XCB_CALL(create_pixmap);
  PROJECTIONS_XCB_CALL(free_pixmap);
  PROJECTIONS_XCB_CALL(create_gc);
  PROJECTIONS_XCB_CALL(put_image);
  PROJECTIONS_XCB_CALL(copy_area);
  PROJECTIONS_XCB_CALL(poly_fill_rectangle);
  PROJECTIONS_XCB_CALL(clear_area);
  PROJECTIONS_XCB_CALL(get_keyboard_mapping);
  PROJECTIONS_XCB_CALL(get_keyboard_mapping_keysyms);
  PROJECTIONS_XCB_CALL(get_keyboard_mapping_keysyms_length);
  PROJECTIONS_XCB_CALL(get_input_focus);
  PROJECTIONS_XCB_CALL(poll_for_event);
  PROJECTIONS_XCB_CALL(poll_for_reply);
#undef PROJECTIONS_XCB_CALL
  return ok;
}

}  // namespace

const XcbCalls* LoadXcb(std::string& why) {
  return LoadLibraryOnce<XcbCalls>("libxcb.so.1", "the X library", FindAll, why);
}
