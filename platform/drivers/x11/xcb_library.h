// The X protocol library (libxcb), opened only when a window is started:
// a terminal run never loads it, nor the libraries behind it.
//
// The calls are those of <xcb/xcb.h>, reached through the table that
// LoadXcb fills; the headers give their types, nothing is linked.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <string>

struct XcbCalls {
  decltype(&xcb_connect) connect;
  decltype(&xcb_disconnect) disconnect;
  decltype(&xcb_connection_has_error) connection_has_error;
  decltype(&xcb_get_setup) get_setup;
  decltype(&xcb_get_file_descriptor) get_file_descriptor;
  decltype(&xcb_generate_id) generate_id;
  decltype(&xcb_flush) flush;
  decltype(&xcb_setup_roots_iterator) setup_roots_iterator;
  decltype(&xcb_screen_next) screen_next;
  decltype(&xcb_intern_atom) intern_atom;
  decltype(&xcb_get_property) get_property;
  decltype(&xcb_get_property_value) get_property_value;
  decltype(&xcb_get_property_value_length) get_property_value_length;
  decltype(&xcb_create_window) create_window;
  decltype(&xcb_change_property) change_property;
  decltype(&xcb_change_window_attributes) change_window_attributes;
  decltype(&xcb_map_window) map_window;
  decltype(&xcb_create_pixmap) create_pixmap;
  decltype(&xcb_free_pixmap) free_pixmap;
  decltype(&xcb_create_gc) create_gc;
  decltype(&xcb_put_image) put_image;
  decltype(&xcb_copy_area) copy_area;
  decltype(&xcb_poly_fill_rectangle) poly_fill_rectangle;
  decltype(&xcb_clear_area) clear_area;
  decltype(&xcb_get_keyboard_mapping) get_keyboard_mapping;
  decltype(&xcb_get_keyboard_mapping_keysyms) get_keyboard_mapping_keysyms;
  decltype(&xcb_get_keyboard_mapping_keysyms_length) get_keyboard_mapping_keysyms_length;
  decltype(&xcb_get_input_focus) get_input_focus;
  decltype(&xcb_poll_for_event) poll_for_event;
  decltype(&xcb_poll_for_reply) poll_for_reply;
};

// The table, loaded on the first call and kept for the process; null, with
// the reason in `why`, when the library or one of its calls is missing.
const XcbCalls* LoadXcb(std::string& why);
