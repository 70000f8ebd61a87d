# A terrain made from a photo: each pixel's brightness is a height and the
# photo is the texture, drawn with vertex arrays.  Drag to turn it.
# Without a photo file a fractal image is generated.
#   tclsh demos/terrain.tcl ?photo.png?        a window on the display
#   tclsh demos/terrain.tcl ?photo.png? -png terrain.png
#                                              one frame saved as PNG, then exit
#   xvfb-run -a tclsh demos/terrain.tcl        headless: saves build/terrain.png
lappend auto_path [file join [file dirname [info script]] .. build]
package require Tk
package require ruvexpelm 0.3.3
package require ruvexgl 0.3.3
package require ruvexutil 0.3.3
package require ruvexdemoutil 0.3.3

set photoFile {}
if {[llength $argv] % 2} {
    set argv [lassign $argv photoFile]
}
array set opt {-png {}}
array set opt $argv
# Under xvfb-run, with nowhere to show a window, the frame goes to build/terrain.png.
if {$opt(-png) eq "" && [info exists env(XAUTHORITY)] && [string match *xvfb-run* $env(XAUTHORITY)]} {
    set opt(-png) [file join [file dirname [info script]] .. build terrain.png]
}

image create photo terrainPhoto
if {$photoFile ne ""} {
    terrainPhoto read $photoFile
} else {
    ruvexUtilFractalToPhoto terrainPhoto Smooth 192 192 -0.75 0 3 64 0.08 \
        245 245 240  20 40 120  120 160 60
}
set pw [image width terrainPhoto]
set ph [image height terrainPhoto]

# About 100 squares across; heights up to a fifth of the width.
set resolution [expr {max(1, max($pw, $ph) / 100)}]
set squares [expr {(($pw + $resolution - 1) / $resolution) * (($ph + $resolution - 1) / $resolution)}]
set vertices [new_GLfloat [expr {18 * $squares}]]
set texCoords [new_GLfloat [expr {12 * $squares}]]
ruvexDemoUtilPhoto2Heightmap terrainPhoto $vertices $texCoords [expr {0.2 * max($pw, $ph) / 255.0}] $resolution

# The trackball's rotation, the last drag's, and the matrix built from it.
set rotation [new_float 4]
set dragRotation [new_float 4]
set matrix [new_GLfloat 16]
set axis [new_float 3]
float_setitem $axis 0 1.0
ruvexTrackballAxisToQuat $axis -0.6 $rotation    ;# far edge tilted away
delete_float $axis

# Saving a frame unattended, an error in a callback ends the run with its
# message instead of waiting on Tk's error dialog, which nobody would see.
if {$opt(-png) ne ""} {
    proc bgerror {message} {
        puts stderr "terrain: $message"
        exit 1
    }
}

proc init {w} {
    glClearColor 0.55 0.7 0.9 1
    glEnable $::GL_DEPTH_TEST
    # The image vector holds the bottom row first; the mesh takes photo row 0 at t = 0.
    set image [new_GLubyte [expr {$::pw * $::ph * 3}]]
    ruvexPhotoToVector terrainPhoto $image 3 1.0 0.0
    set texture [new_GLuint 1]
    glGenTextures 1 $texture
    glBindTexture $::GL_TEXTURE_2D [GLuint_getitem $texture 0]
    delete_GLuint $texture
    glPixelStorei $::GL_UNPACK_ALIGNMENT 1
    glTexParameteri $::GL_TEXTURE_2D $::GL_TEXTURE_MIN_FILTER $::GL_LINEAR
    glTexParameteri $::GL_TEXTURE_2D $::GL_TEXTURE_MAG_FILTER $::GL_LINEAR
    glTexImage2D $::GL_TEXTURE_2D 0 $::GL_RGB $::pw $::ph 0 $::GL_RGB $::GL_UNSIGNED_BYTE $image
    delete_GLubyte $image
    glEnable $::GL_TEXTURE_2D
    glMatrixMode $::GL_TEXTURE
    glLoadIdentity
    glTranslatef 0 1 0
    glScalef 1 -1 1
    glMatrixMode $::GL_MODELVIEW

    glEnableClientState $::GL_VERTEX_ARRAY
    glEnableClientState $::GL_TEXTURE_COORD_ARRAY
    glVertexPointer 3 $::GL_FLOAT 0 $::vertices
    glTexCoordPointer 2 $::GL_FLOAT 0 $::texCoords
}

proc reshape {w width height} {
    glViewport 0 0 $width $height
    glMatrixMode $::GL_PROJECTION
    glLoadIdentity
    gluPerspective 40 [expr {double($width) / $height}] 1 [expr {6.0 * max($::pw, $::ph)}]
    glMatrixMode $::GL_MODELVIEW
}

proc draw {w} {
    glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
    glLoadIdentity
    glTranslatef 0 0 [expr {-1.5 * max($::pw, $::ph)}]
    ruvexTrackballBuildRotMatrix $::matrix $::rotation
    glMultMatrixf $::matrix
    glDrawArrays $::GL_TRIANGLES 0 [expr {6 * $::squares}]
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

# Window position to the trackball's plane: -1 .. 1 across, y up.
proc ballPoint {w x y} {
    set width [winfo width $w]
    set height [winfo height $w]
    list [expr {(2.0 * $x - $width) / $width}] [expr {($height - 2.0 * $y) / $height}]
}

proc press {w x y} {
    set ::last [ballPoint $w $x $y]
}

proc drag {w x y} {
    set p [ballPoint $w $x $y]
    ruvexTrackball $::dragRotation {*}$::last {*}$p
    ruvexTrackballAddQuats $::dragRotation $::rotation $::rotation
    set ::last $p
    $w postredisplay
}

wm title . "ruvex terrain"
pelm .w -width 640 -height 480 -double true -depth true \
    -createproc init -reshapeproc reshape -displayproc draw
bind .w <ButtonPress-1> {press %W %x %y}
bind .w <B1-Motion> {drag %W %x %y}
pack .w -fill both -expand 1
