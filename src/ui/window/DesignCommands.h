#pragma once

namespace qb {
class Workspace;
struct ProgramSettings;
}  // namespace qb

namespace qb::ui {

class AppFrame;

// Mode > Design > Database (2041): the database design dialog on the active Database. When its
// OK saved the design, the window shows the new design: a changed record layout closed and
// reopened the Database (the window takes the new record, or closes when it could not be opened
// again); a design saved in place (names, Date formats, table and form) only redraws it.
class DesignCommands {
 public:
  // `frame`, `ws` and `settings` must outlive this object.
  DesignCommands(AppFrame& frame, Workspace& ws, const ProgramSettings& settings);

  void designDatabaseCommand();

 private:
  AppFrame& m_frame;
  Workspace& m_ws;
  const ProgramSettings& m_settings;
};

}  // namespace qb::ui
