# Modern OpenGL from Tcl: a model drawn by a GLSL 330 core program in an
# OpenGL 3.3 core profile context, from the vertex array, vertex buffer
# and element buffer that kexBuffers makes, with the textures of its
# materials (kexLoadTextures), lit per pixel.  Start here when writing a
# shader program.
#
#   tclsh demos/shaders.tcl ?file?            a window on the display
#   tclsh demos/shaders.tcl ?file? -png out.png
#                                             one frame saved as PNG, then exit
#   xvfb-run -a tclsh demos/shaders.tcl       headless: saves build/shaders.png
#
# Without a file it shows demos/models/rings.obj; a textured model, such
# as assimp's spider (/usr/share/assimp/models/OBJ/spider.obj), shows its
# textures.  Drag with the left
# button to turn the model; r resets the view, q quits.
lappend auto_path [file join [file dirname [info script]] .. build]
package require Tk
package require ruvexpelm 0.3.3
package require ruvexgl 0.3.3
package require ruvexutil 0.3.3
# Textures in formats beyond PNG and JPEG (TGA, BMP, TIFF) through Tk's
# photo formats, when the Img package is installed.
catch {package require Img}

set file [file join [file dirname [info script]] models rings.obj]
if {[llength $argv] % 2} {
    set argv [lassign $argv file]
}
array set opt {-png {}}
array set opt $argv
if {$opt(-png) eq "" && [info exists env(XAUTHORITY)]
        && [string match *xvfb-run* $env(XAUTHORITY)]} {
    set opt(-png) [file join [file dirname [info script]] .. build shaders.png]
}

# A shader that does not compile fails the create callback: say why and end
# (rather than wait on Tk's error dialog, which nobody sees when headless).
proc bgerror {message} {
    puts stderr "shaders: $message"
    exit 1
}

# --- the program --------------------------------------------------------------

# Each group is drawn in its material's diffuse colour, times its texture
# where it has one.
set vertexShader {
    #version 330 core
    layout(location = 0) in vec3 position;
    layout(location = 1) in vec3 normal;
    layout(location = 2) in vec2 texcoord;
    uniform mat4 projection;
    uniform mat4 modelview;     // a rotation and a translation: no scaling
    out vec3 viewPosition;
    out vec3 viewNormal;
    out vec2 uv;
    void main() {
        vec4 p = modelview * vec4(position, 1.0);
        viewPosition = p.xyz;
        viewNormal = mat3(modelview) * normal;
        uv = texcoord;
        gl_Position = projection * p;
    }
}
set fragmentShader {
    #version 330 core
    in vec3 viewPosition;
    in vec3 viewNormal;
    in vec2 uv;
    uniform vec3 diffuse;
    uniform bool textured;
    uniform sampler2D image;
    out vec4 fragColour;
    // A key light from the upper right and a dim fill from the left,
    // fixed to the viewer.
    const vec3 key = normalize(vec3(0.5, 0.7, 1.0));
    const vec3 fill = normalize(vec3(-1.0, 0.2, 0.5));
    void main() {
        vec3 base = textured ? diffuse * texture(image, uv).rgb : diffuse;
        vec3 n = normalize(gl_FrontFacing ? viewNormal : -viewNormal);
        vec3 h = normalize(key + normalize(-viewPosition));
        float lambert = max(dot(n, key), 0.0);
        float specular = lambert > 0.0 ? pow(max(dot(n, h), 0.0), 40.0) : 0.0;
        vec3 lit = base * (0.12 + 0.8 * lambert + 0.3 * max(dot(n, fill), 0.0))
            + vec3(textured ? 0.15 : 0.6) * specular;
        fragColour = vec4(lit, 1.0);
    }
}

# Fails with GL's log unless the shader or program reached the status.
proc check {query object status log} {
    set ok [new_GLint 1]
    $query $object $status $ok
    set good [GLint_getitem $ok 0]
    delete_GLint $ok
    if {!$good} {
        error [$log $object]
    }
}

proc compile {type source} {
    set shader [glCreateShader $type]
    glShaderSource $shader 1 [list [string trim $source]] NULL
    glCompileShader $shader
    check glGetShaderiv $shader $::GL_COMPILE_STATUS ruvexGetShaderInfoLog
    return $shader
}

proc link {shaders} {
    set program [glCreateProgram]
    foreach shader $shaders {
        glAttachShader $program $shader
    }
    glLinkProgram $program
    check glGetProgramiv $program $::GL_LINK_STATUS ruvexGetProgramInfoLog
    foreach shader $shaders {
        glDeleteShader $shader
    }
    return $program
}

# --- the model ----------------------------------------------------------------

# OBJ through our own reader; every other format assimp reads (glTF,
# FBX, PLY, STL, Collada, 3DS ...) through kexImport.
if {[string tolower [file extension $file]] eq ".obj"} {
    set model [kexReadOBJ $file]
} elseif {[catch {kexImport $file} model]} {
    puts stderr "shaders: $model"
    exit 1
}
if {$model eq "NULL"} {
    puts stderr "shaders: can't read \"$file\""
    exit 1
}
kexUnitize $model
kexVertexNormals $model 90.0

# The diffuse colour of each material (light grey for a model without).
set diffuse {}
foreach material [kexMaterials $model] {
    lappend diffuse [lrange [dict get $material diffuse] 0 2]
}

# --- drawing ------------------------------------------------------------------

set rotation [new_float 4]
set dragRotation [new_float 4]
set modelview [new_GLfloat 16]
set frames 0

proc resetView {} {
    set axis [ruvexVectorFromList float {1 0 0}]
    ruvexTrackballAxisToQuat $axis -0.45 $::rotation
    delete_float $axis
}

# The model goes to the context once: its textures, then its buffers (the
# vertex array records where each input is in the vertex buffer, and the
# element buffer); the draws name each group's part of the elements.
proc init {w} {
    set ::program [link [list [compile $::GL_VERTEX_SHADER $::vertexShader] \
        [compile $::GL_FRAGMENT_SHADER $::fragmentShader]]]
    kexLoadTextures $::model
    set ::buffers [kexBuffers $::model]
    glUseProgram $::program
    glUniform1i [glGetUniformLocation $::program image] 0
    glEnable $::GL_DEPTH_TEST
    glClearColor 0.1 0.11 0.14 1
}

proc uniformMatrix {name matrix} {
    glUniformMatrix4fv [glGetUniformLocation $::program $name] 1 $::GL_FALSE $matrix
}

proc reshape {w width height} {
    glViewport 0 0 $width $height
    # A perspective of 35 degrees, near 1, far 20, column by column.
    set f [expr {1.0 / tan(35.0 / 2 * acos(-1) / 180)}]
    set aspect [expr {double($width) / max($height, 1)}]
    set projection [ruvexVectorFromList GLfloat [list [expr {$f / $aspect}] 0 0 0 \
        0 $f 0 0  0 0 [expr {-21.0 / 19}] -1  0 0 [expr {-40.0 / 19}] 0]]
    uniformMatrix projection $projection
    delete_GLfloat $projection
}

proc draw {w} {
    glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
    # The trackball's rotation, moved 5 units away from the eye.
    ruvexTrackballBuildRotMatrix $::modelview $::rotation
    GLfloat_setitem $::modelview 14 -5.0
    uniformMatrix modelview $::modelview
    glBindVertexArray [dict get $::buffers vao]
    set diffuseAt [glGetUniformLocation $::program diffuse]
    set texturedAt [glGetUniformLocation $::program textured]
    foreach d [dict get $::buffers draws] {
        set colour [lindex $::diffuse [dict get $d material]]
        if {$colour eq ""} {
            set colour {0.8 0.8 0.8}
        }
        glUniform3f $diffuseAt {*}$colour
        glUniform1i $texturedAt [expr {[dict get $d texture] != 0}]
        glBindTexture $::GL_TEXTURE_2D [dict get $d texture]
        glDrawElements $::GL_TRIANGLES [dict get $d count] $::GL_UNSIGNED_INT [dict get $d offset]
    }
    glBindVertexArray 0

    if {$::opt(-png) ne "" && [incr ::frames] == 3} {
        after idle [list savePNG $w]
    } elseif {$::opt(-png) ne ""} {
        after 20 [list $w postredisplay]
    }
    $w swapbuffers
}

proc savePNG {w} {
    set file $::opt(-png)
    set ::opt(-png) {}
    $w snapshot shot
    shot write $file -format png
    puts "snapshot: [file normalize $file]"
    exit
}

# --- the mouse: a drag turns the trackball ----------------------------------------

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
wm title . "ruvex shaders: [file tail $file]"
pelm .w -width 640 -height 480 -double true -depth true \
    -glversion 3.3 -profile core \
    -createproc init -reshapeproc reshape -displayproc draw
pack .w -fill both -expand 1
bind .w <ButtonPress-1> {press %W %x %y}
bind .w <B1-Motion> {drag %W %x %y}
bind . <KeyPress-r> {resetView; .w postredisplay}
bind . <KeyPress-q> exit
bind . <KeyPress-Escape> exit
focus .w
