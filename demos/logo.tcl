# The 3D logo flying apart and back together.  Drag the slider to scatter
# it, "Play" to animate, "New scatter" for new random directions.
#   tclsh demos/logo.tcl                       a window on the display
#   tclsh demos/logo.tcl -png logo.png ?-progress 0.3?
#                                              one frame saved as PNG, then exit
#   xvfb-run -a tclsh demos/logo.tcl           headless: saves build/logo.png
lappend auto_path [file join [file dirname [info script]] .. build]
package require Tk
package require ruvexpelm 0.3.3
package require ruvexgl 0.3.3
package require ruvexutil 0.3.3
package require ruvexdemoutil 0.3.3

array set opt {-png {} -progress 0.0}
array set opt $argv
# Under xvfb-run, with nowhere to show a window, the frame goes to build/logo.png.
if {$opt(-png) eq "" && [info exists env(XAUTHORITY)] && [string match *xvfb-run* $env(XAUTHORITY)]} {
    set opt(-png) [file join [file dirname [info script]] .. build logo.png]
}
set progress $opt(-progress)
set playing 0

# Saving a frame unattended, an error in a callback ends the run with its
# message instead of waiting on Tk's error dialog, which nobody would see.
if {$opt(-png) ne ""} {
    proc bgerror {message} {
        puts stderr "logo: $message"
        exit 1
    }
}

proc init {w} {
    glClearColor 0.1 0.12 0.18 1
    glEnable $::GL_DEPTH_TEST
    glEnable $::GL_LIGHTING
    glEnable $::GL_LIGHT0
    glEnable $::GL_NORMALIZE        ;# the logo's normals are not unit length
    set light [ruvexVectorFromList GLfloat {0.3 0.5 1 0}]
    glLightfv $::GL_LIGHT0 $::GL_POSITION $light
    delete_GLfloat $light
    ruvexOglLogoDefine
    ruvexOglLogoRandomize
}

proc reshape {w width height} {
    glViewport 0 0 $width $height
    glMatrixMode $::GL_PROJECTION
    glLoadIdentity
    gluPerspective 30 [expr {double($width) / $height}] 10 400
    glMatrixMode $::GL_MODELVIEW
}

proc draw {w} {
    glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
    glLoadIdentity
    glTranslatef 0 -6 -95
    glPushMatrix                    ;# the logo leaves the matrix moved
    ruvexOglLogoDraw $::progress
    glPopMatrix
    if {$::opt(-png) ne ""} {
        after idle [list savePNG $w]
    }
    $w swapbuffers
}

# Saves the frame the widget shows as a PNG file and ends the demo.
proc savePNG {w} {
    set file $::opt(-png)
    set ::opt(-png) {}          ;# the snapshot draws a frame too: save once
    $w snapshot shot
    shot write $file -format png
    exit
}

# Progress runs 0 -> 1 -> 0 while playing.
proc play {} {
    if {!$::playing} return
    set t [expr {([clock milliseconds] % 4000) / 2000.0}]
    set ::progress [expr {$t > 1 ? 2 - $t : $t}]
    .w postredisplay
    after 30 play
}

wm title . "ruvex logo"
pelm .w -width 640 -height 320 -double true -depth true \
    -createproc init -reshapeproc reshape -displayproc draw
ttk::frame .controls
ttk::scale .controls.progress -from 0 -to 1 -variable progress \
    -command {apply {{value} {.w postredisplay}}}
ttk::checkbutton .controls.play -text Play -variable playing -command play
ttk::button .controls.scatter -text "New scatter" \
    -command {ruvexOglLogoRandomize; .w postredisplay}
pack .controls.progress -side left -fill x -expand 1 -padx 6
pack .controls.play .controls.scatter -side left -padx 6
pack .w -fill both -expand 1
pack .controls -fill x -pady 4
