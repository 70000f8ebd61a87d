# A model viewer: reads a model (Wavefront OBJ with its MTL materials, or
# any format kexImport reads), fits it to the view, computes its normals
# and shows it lit with its own materials and textures in a pelm window.
# Start here when writing your own.
#
#   tclsh demos/viewer.tcl ?file?              a window on the display
#   tclsh demos/viewer.tcl ?file? -png out.png
#                                              one frame saved as PNG, then exit
#   ... -mode flat|smooth|wireframe            the drawing mode to start in
#   xvfb-run -a tclsh demos/viewer.tcl         headless: saves build/viewer.png
#
# Without a file it shows demos/models/rings.obj; a textured model, such
# as assimp's spider (/usr/share/assimp/models/OBJ/spider.obj), shows its
# textures.  Drag with the left
# button to turn the model; keys: f flat, s smooth, w wireframe,
# r reset the view, q quit.
lappend auto_path [file join [file dirname [info script]] .. build]
package require Tk
package require ruvexpelm 0.3.3
package require ruvexgl 0.3.3
package require ruvexutil 0.3.3
# Textures in formats beyond PNG and JPEG (TGA, BMP, TIFF) through Tk's
# photo formats, when the Img package is installed.
catch {package require Img}

# --- arguments ----------------------------------------------------------------

set file [file join [file dirname [info script]] models rings.obj]
if {[llength $argv] % 2} {
    set argv [lassign $argv file]
}
array set opt {-png {} -mode smooth}
array set opt $argv
# Under xvfb-run there is nobody to look at a window: save a frame instead.
if {$opt(-png) eq "" && [info exists env(XAUTHORITY)]
        && [string match *xvfb-run* $env(XAUTHORITY)]} {
    set opt(-png) [file join [file dirname [info script]] .. build viewer.png]
}

# Saving a frame unattended, an error in a callback ends the run with its
# message instead of waiting on Tk's error dialog, which nobody would see.
if {$opt(-png) ne ""} {
    proc bgerror {message} {
        puts stderr "viewer: $message"
        exit 1
    }
}

# --- the model ----------------------------------------------------------------

if {![file readable $file]} {
    puts stderr "viewer: can't read \"$file\""
    exit 1
}
# OBJ through our own reader; every other format assimp reads (glTF,
# FBX, PLY, STL, Collada, 3DS ...) through kexImport.
if {[string tolower [file extension $file]] eq ".obj"} {
    set model [kexReadOBJ $file]
} elseif {[catch {kexImport $file} model]} {
    puts stderr "viewer: $model"
    exit 1
}
if {$model eq "NULL"} {
    puts stderr "viewer: \"$file\" is not a model this reader understands"
    exit 1
}
# Centred on the origin, largest side 2; facet normals for flat shading
# and vertex normals smoothed across edges sharper than 90 degrees.
kexUnitize $model
kexFacetNormals $model
kexVertexNormals $model 90.0

# What the status line tells about the file.
set counts [format "%s: %d vertices, %d triangles, %d groups, %d materials" \
    [file tail $file] [KEXmodel_numvertices_get $model] \
    [KEXmodel_numtriangles_get $model] [KEXmodel_numgroups_get $model] \
    [KEXmodel_nummaterials_get $model]]

# The drawing modes the keys choose between.  Models without materials
# are drawn in the default material; kexDraw would warn otherwise.  The
# textures are added once they are loaded, in the widget's context.
set materialBit [expr {[kexHaveMaterials $model] ? $KEX_MATERIAL : 0}]
proc setModes {textureBit} {
    array set ::modes [list \
        flat      [expr {$::KEX_FLAT | $::materialBit | $textureBit}] \
        smooth    [expr {$::KEX_SMOOTH | $::materialBit | $textureBit}] \
        wireframe [expr {$::KEX_SMOOTH | $::materialBit | $::KEX_LINE}]]
}
setModes 0
set mode $opt(-mode)
if {![info exists modes($mode)]} {
    puts stderr "viewer: bad mode \"$mode\": must be flat, smooth or wireframe"
    exit 1
}
set list 0                      ;# display list of the current mode, 0 for none
set frames 0

# --- the view -----------------------------------------------------------------

# The accumulated rotation (a quaternion), the last drag's, and the
# matrix handed to OpenGL.
set rotation [new_float 4]
set dragRotation [new_float 4]
set matrix [new_GLfloat 16]

# A slight tilt, so the first view shows the model from above.
proc resetView {} {
    set axis [new_float 3]
    float_setitem $axis 0 1.0
    ruvexTrackballAxisToQuat $axis -0.45 $::rotation
    delete_float $axis
}

proc init {w} {
    glClearColor 0.1 0.11 0.14 1
    glEnable $::GL_DEPTH_TEST
    glEnable $::GL_LIGHTING
    # A key light from the upper right and a dim fill from the left; both
    # are set with an identity modelview, so they stay with the viewer.
    glLightfv $::GL_LIGHT0 $::GL_POSITION [ruvexVectorFromList GLfloat {0.5 0.7 1 0}]
    glLightfv $::GL_LIGHT0 $::GL_DIFFUSE [ruvexVectorFromList GLfloat {1 1 1 1}]
    glLightfv $::GL_LIGHT0 $::GL_SPECULAR [ruvexVectorFromList GLfloat {1 1 1 1}]
    glLightfv $::GL_LIGHT1 $::GL_POSITION [ruvexVectorFromList GLfloat {-1 0.2 0.5 0}]
    glLightfv $::GL_LIGHT1 $::GL_DIFFUSE [ruvexVectorFromList GLfloat {0.35 0.35 0.4 1}]
    glLightfv $::GL_LIGHT1 $::GL_SPECULAR [ruvexVectorFromList GLfloat {0 0 0 1}]
    glEnable $::GL_LIGHT0
    glEnable $::GL_LIGHT1
    glLightModeli $::GL_LIGHT_MODEL_TWO_SIDE 1
    # The materials' diffuse maps, modulating the lit material; the
    # highlights are added after the texture, so they stay white.
    glLightModeli $::GL_LIGHT_MODEL_COLOR_CONTROL $::GL_SEPARATE_SPECULAR_COLOR
    set textures [kexLoadTextures $::model]
    if {[kexHaveTexCoords $::model] && [lsearch -not $textures 0] >= 0} {
        setModes $::KEX_TEXTURE
    }
}

proc reshape {w width height} {
    glViewport 0 0 $width $height
    glMatrixMode $::GL_PROJECTION
    glLoadIdentity
    gluPerspective 35 [expr {double($width) / max($height, 1)}] 1 20
    glMatrixMode $::GL_MODELVIEW
}

proc draw {w} {
    glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
    glLoadIdentity
    glTranslatef 0 0 -5
    ruvexTrackballBuildRotMatrix $::matrix $::rotation
    glMultMatrixf $::matrix

    # The model does not change while it is shown: draw it from a display
    # list, compiled again only when the mode changes.
    if {$::list == 0} {
        set ::list [kexList $::model $::modes($::mode)]
    }
    glCallList $::list

    # A snapshot is taken once the window has settled at its size.
    if {$::opt(-png) ne ""} {
        if {[incr ::frames] == 3} {
            after idle [list savePNG $w]
        } else {
            after 20 [list $w postredisplay]
        }
    }
    $w swapbuffers
}

proc setMode {w name} {
    set ::mode $name
    if {$::list != 0} {
        $w makecurrent
        glDeleteLists $::list 1
        set ::list 0
    }
    status
    $w postredisplay
}

proc status {} {
    .status configure -text "$::counts   \u2022   $::mode   \u2022   drag to turn;\
        f flat, s smooth, w wireframe, r reset, q quit"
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

# --- the mouse: a drag turns the trackball ----------------------------------------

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

# --- the window ---------------------------------------------------------------

resetView
wm title . "ruvex viewer: [file tail $file]"
pelm .w -width 640 -height 480 -double true -depth true \
    -createproc init -reshapeproc reshape -displayproc draw
# -width 1: the text never widens the window; it is cut when narrow.
label .status -anchor w -padx 6 -width 1
pack .status -side bottom -fill x
pack .w -fill both -expand 1
status

bind .w <ButtonPress-1> {press %W %x %y}
bind .w <B1-Motion> {drag %W %x %y}
bind . <KeyPress-f> {setMode .w flat}
bind . <KeyPress-s> {setMode .w smooth}
bind . <KeyPress-w> {setMode .w wireframe}
bind . <KeyPress-r> {resetView; .w postredisplay}
bind . <KeyPress-q> exit
bind . <KeyPress-Escape> exit
focus .w
