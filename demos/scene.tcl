# A lit scene turning in a pelm window: a sphere on a cube, one light,
# drawn with the ruvexgl commands; light and material values live in
# typed vectors.
#   tclsh demos/scene.tcl                  a window; close it to stop
#   tclsh demos/scene.tcl -png scene.png   draw some frames, save the last, exit
# Without a display (xvfb-run) it saves build/scene.png and exits.
lappend auto_path [file join [file dirname [info script]] .. build]
package require Tk
package require ruvexpelm 0.3.3
package require ruvexgl 0.3.3
package require ruvexutil 0.3.3

array set opt {-png {} -frames 30}
array set opt $argv
set headless [expr {[info exists env(XAUTHORITY)]
    && [string match *xvfb-run* $env(XAUTHORITY)]}]
if {$headless && $opt(-png) eq ""} {
    set opt(-png) [file join [file dirname [info script]] .. build scene.png]
}

# Saving a frame unattended, an error in a callback ends the run with its
# message instead of waiting on Tk's error dialog, which nobody would see.
if {$opt(-png) ne ""} {
    proc bgerror {message} {
        puts stderr "scene: $message"
        exit 1
    }
}

proc init {w} {
    glClearColor 0.08 0.09 0.12 1
    glEnable $::GL_DEPTH_TEST
    glEnable $::GL_LIGHTING
    glEnable $::GL_LIGHT0
    glEnable $::GL_NORMALIZE
    glShadeModel $::GL_SMOOTH
    glLightfv $::GL_LIGHT0 $::GL_POSITION [set ::light [ruvexVectorFromList GLfloat {3 4 5 0}]]
    glLightfv $::GL_LIGHT0 $::GL_DIFFUSE [set ::white [ruvexVectorFromList GLfloat {1 1 1 1}]]
    glLightfv $::GL_LIGHT0 $::GL_SPECULAR $::white
    set ::cubeColour [ruvexVectorFromList GLfloat {0.2 0.45 0.85 1}]
    set ::sphereColour [ruvexVectorFromList GLfloat {0.9 0.35 0.2 1}]
    glMaterialfv $::GL_FRONT $::GL_SPECULAR [set ::shine [ruvexVectorFromList GLfloat {0.6 0.6 0.6 1}]]
    glMaterialf $::GL_FRONT $::GL_SHININESS 40
    set ::quadric [gluNewQuadric]
}

proc reshape {w width height} {
    glViewport 0 0 $width $height
    glMatrixMode $::GL_PROJECTION
    glLoadIdentity
    gluPerspective 35 [expr {double($width) / max($height, 1)}] 1 50
    glMatrixMode $::GL_MODELVIEW
}

# The six faces of a unit cube: normal, then four corners.
set cubeFaces {
    {0 0 1}  {-1 -1 1  1 -1 1  1 1 1  -1 1 1}
    {0 0 -1} {-1 -1 -1  -1 1 -1  1 1 -1  1 -1 -1}
    {1 0 0}  {1 -1 -1  1 1 -1  1 1 1  1 -1 1}
    {-1 0 0} {-1 -1 -1  -1 -1 1  -1 1 1  -1 1 -1}
    {0 1 0}  {-1 1 -1  -1 1 1  1 1 1  1 1 -1}
    {0 -1 0} {-1 -1 -1  1 -1 -1  1 -1 1  -1 -1 1}
}

proc draw {w} {
    glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
    glLoadIdentity
    glTranslatef 0 -0.6 -9
    glRotatef 20 1 0 0
    glRotatef $::angle 0 1 0

    glMaterialfv $::GL_FRONT $::GL_AMBIENT_AND_DIFFUSE $::cubeColour
    glBegin $::GL_QUADS
    foreach {normal corners} $::cubeFaces {
        glNormal3f {*}$normal
        foreach {x y z} $corners {glVertex3f $x $y $z}
    }
    glEnd

    glMaterialfv $::GL_FRONT $::GL_AMBIENT_AND_DIFFUSE $::sphereColour
    glTranslatef 0 1.8 0
    gluSphere $::quadric 0.8 32 16

    if {$::opt(-png) ne "" && [incr ::frames] == $::opt(-frames)} {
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
    puts "snapshot: [file normalize $file]"
    exit
}

# Turn a little every frame; the widget coalesces the requests.
proc tick {} {
    set ::angle [expr {fmod($::angle + 1.5, 360.0)}]
    .w postredisplay
    after 16 tick
}

set angle 0.0
set frames 0
wm title . "ruvex scene"
pelm .w -width 480 -height 360 -double true -depth true \
    -createproc init -reshapeproc reshape -displayproc draw
pack .w -fill both -expand 1
tick
