// Keeps the library non-empty until the box's sources arrive.
namespace stockbox_detail { int placeholder = 0; }
