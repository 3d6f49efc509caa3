# Libraries the gemsight-tool commands link; add one line per library a new command needs.
target_link_libraries(gemsight-tool PRIVATE gemsight::core gemsight::logging)
target_link_libraries(gemsight-tool PRIVATE norvane_sim_assets gemsight::config)
target_link_libraries(gemsight-tool PRIVATE gemsight::layout gemsight::window gemsight::imaging opencv_imgproc)
target_link_libraries(gemsight-tool PRIVATE gemsight::wiring gemsight::scanner gemsight::settings nlohmann_json::nlohmann_json)
target_link_libraries(gemsight-tool PRIVATE gemsight::delivery norvane_sim_host)
target_link_libraries(gemsight-tool PRIVATE gemsight::platform)
target_link_libraries(gemsight-tool PRIVATE gemsight::preflight)
target_link_libraries(gemsight-tool PRIVATE gemsight::calibration gemsight::profiles)
