# Libraries the gemsight-tool commands link; add one line per library a new command needs.
target_link_libraries(gemsight-tool PRIVATE gemsight::core gemsight::logging)
target_link_libraries(gemsight-tool PRIVATE gemsight::layout gemsight::window gemsight::imaging opencv_imgproc)
